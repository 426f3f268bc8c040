/*
 * Checks how a compositor's outputs become the desktop's monitors: which one is primary, where
 * each lies, and which of them show a given box. Output() builds the lists that are handed to
 * PrimaryOutput, MonitorsOf and OutputsShowing. The first and last answer with indexes into the
 * list and MonitorsOf keeps its order, so the order of the entries matters.
 */
#include <gtest/gtest.h>

#include "wayland/OutputLayout.h"

namespace dotwander {
namespace {

OutputPlace Output(int x, int y, int width, int height, int announced) {
  OutputPlace place;
  place.layoutPosition = {x, y};
  place.size = {width, height};
  // A size without a position, 30 less in height, so a 1024 high output is expected to give 994.
  place.workArea = {width, height - 30};
  place.announced = announced;
  return place;
}

// The origin wins over an earlier announcement. Without an output there, the lowest announced
// number wins: 2 beats 3, which gives index 1.
TEST(OutputLayoutTest, PrimaryIsTheOutputAtTheOriginElseTheFirstAnnounced) {
  struct Case {
    const char* name;
    std::vector<OutputPlace> outputs;
    std::optional<std::size_t> primary;
  };
  const Case cases[] = {
      {"none", {}, std::nullopt},
      {"at the origin, announced last",
       {Output(1280, 0, 1280, 1024, 0), Output(0, 0, 1280, 1024, 1)},
       1},
      {"none at the origin", {Output(100, 0, 800, 600, 3), Output(900, 0, 800, 600, 2)}, 1},
      {"left of the origin", {Output(-1280, 0, 1280, 1024, 0), Output(0, 0, 1920, 1080, 1)}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrimaryOutput(c.outputs), c.primary) << c.name;
  }
}

TEST(OutputLayoutTest, MonitorsAreTheLayoutMovedToTheDesktopOrigin) {
  std::vector<OutputPlace> outputs{Output(1280, 0, 1280, 1024, 0), Output(0, 0, 1280, 1024, 1),
                                   Output(-800, 100, 800, 600, 2)};
  // Scale is passed on by itself and leaves the area and work area as they are.
  outputs[0].scale = 2;
  const Monitors monitors = MonitorsOf(outputs, {0, 0});
  ASSERT_EQ(monitors.size(), 3u);
  EXPECT_EQ(monitors[0], (Monitor{{1280, 0, 1280, 1024}, {1280, 994}, 2.0, false}));
  EXPECT_EQ(monitors[1], (Monitor{{0, 0, 1280, 1024}, {1280, 994}, 1.0, true}));
  EXPECT_EQ(monitors[2], (Monitor{{-800, 100, 800, 600}, {800, 570}, 1.0, false}));

  // The primary at start was at 1280,0 in the compositor's layout, which
  // has since moved everything: desktop coordinates keep that origin.
  const Monitors moved = MonitorsOf(outputs, {1280, 0});
  // The origin is subtracted from each position: 0 - 1280 = -1280.
  EXPECT_EQ(moved[1].area, (ScreenRect{-1280, 0, 1280, 1024}));
}

// Right and bottom edges are exclusive: a box from 1240, 40 wide, ends at 1280 and does not reach
// the second output.
TEST(OutputLayoutTest, AnOutputShowsEveryBoxThatReachesIntoIt) {
  const std::vector<OutputPlace> outputs{
      Output(0, 0, 1280, 1024, 0), Output(1280, 0, 1280, 1024, 1), Output(-1280, 0, 1280, 1024, 2)};
  struct Case {
    ScreenRect box;
    std::vector<std::size_t> showing;
  };
  const Case cases[] = {
      {{100, 100, 40, 40}, {0}},    {{1260, 500, 40, 40}, {0, 1}},  // straddles the right edge
      {{1280, 500, 40, 40}, {1}},                                   // just past it
      {{1240, 500, 40, 40}, {0}},                                   // just short of it
      {{-20, 984, 40, 40}, {0, 2}},                                 // left of the origin
      {{100, 1024, 40, 40}, {}},                                    // below every output
      {{3000, 100, 40, 40}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutputsShowing(outputs, {0, 0}, c.box), c.showing) << c.box.x << "," << c.box.y;
  }
}

}  // namespace
}  // namespace dotwander
