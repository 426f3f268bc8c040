// The part of a frame opaque enough to be inside, as the rectangles of an X
// shape request, and when two such outlines differ.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/AlphaRegion.h"

namespace dotwander {
namespace {

// An image drawn as text: '#' opaque, '+' half transparent, '.' clear.
std::vector<std::uint8_t> Pixels(const std::vector<std::string>& rows) {
  std::vector<std::uint8_t> pixels;
  for (const std::string& row : rows) {
    for (char c : row) {
      const std::uint8_t alpha = c == '#' ? 255 : c == '+' ? 100 : 0;
      pixels.insert(pixels.end(), {0, 0, 0, alpha});
    }
  }
  return pixels;
}

AlphaMask Mask(const std::vector<std::string>& rows, std::uint8_t minimum, int block = 1) {
  const auto pixels = Pixels(rows);
  AlphaMask mask;
  mask.Build({static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), pixels.data()},
             minimum, block);
  return mask;
}

AlphaMask Stretched(const std::vector<std::string>& rows, PixelSize covered) {
  const auto pixels = Pixels(rows);
  AlphaMask mask;
  mask.Build({static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), pixels.data()}, 1,
             covered);
  return mask;
}

std::vector<std::vector<int>> Region(const std::vector<std::string>& rows, std::uint8_t minimum) {
  std::vector<xcb_rectangle_t> rectangles;
  Mask(rows, minimum).ToRectangles(rectangles);
  std::vector<std::vector<int>> out;
  for (const auto& r : rectangles) out.push_back({r.x, r.y, r.width, r.height});
  return out;
}

TEST(AlphaRegion, RunsOfRowsMergedWhileTheyRepeat) {
  const std::vector<std::string> image = {
      ".##..#", ".##..#", ".####.", "......", "++++..",
  };
  EXPECT_EQ(Region(image, 128),
            (std::vector<std::vector<int>>{{1, 0, 2, 2}, {5, 0, 1, 2}, {1, 2, 4, 1}}));
  EXPECT_EQ(Region(image, 1), (std::vector<std::vector<int>>{
                                  {1, 0, 2, 2}, {5, 0, 1, 2}, {1, 2, 4, 1}, {0, 4, 4, 1}}));
  EXPECT_EQ(Region({"##", "..", "##"}, 1),
            (std::vector<std::vector<int>>{{0, 0, 2, 1}, {0, 2, 2, 1}}));
  EXPECT_TRUE(Region({"....", "...."}, 1).empty());
}

TEST(AlphaRegion, RunsAcrossWordBoundaries) {
  // 70 pixels a row: the run crosses from the first 64-bit word into the second.
  const std::string across = std::string(60, '.') + std::string(8, '#') + "..";
  EXPECT_EQ(Region({across, across}, 1), (std::vector<std::vector<int>>{{60, 0, 8, 2}}));
  const std::string toTheEnd = std::string(56, '.') + std::string(8, '#') + ".#";
  EXPECT_EQ(Region({toTheEnd}, 1), (std::vector<std::vector<int>>{{56, 0, 8, 1}, {65, 0, 1, 1}}));
}

TEST(AlphaRegion, ContainsTheDrawnPixelsOnly) {
  // 70 wide: the second word of a row counts as well as the first.
  std::string row(70, '.');
  row[1] = '#';
  row[66] = '+';
  const AlphaMask mask = Mask({row, std::string(70, '.')}, 1);
  EXPECT_TRUE(mask.Contains(1, 0));
  EXPECT_TRUE(mask.Contains(66, 0));
  EXPECT_FALSE(mask.Contains(0, 0));
  EXPECT_FALSE(mask.Contains(1, 1));
  // Outside the frame, nothing is.
  EXPECT_FALSE(mask.Contains(-1, 0));
  EXPECT_FALSE(mask.Contains(70, 0));
  EXPECT_FALSE(mask.Contains(1, 2));
}

TEST(AlphaRegion, ADenseImageGivesItsOutlineInDesktopPixels) {
  // Drawn at 2 pixels a desktop pixel, with a ragged edge: a desktop pixel
  // is inside when any of its four is, and a last odd column still counts.
  const std::vector<std::string> dense = {
      "..##.",
      "...#.",
      "....#",
      ".....",
  };
  EXPECT_EQ(Mask(dense, 1, 2), Mask({".#.", "..#"}, 1));
  // A wide image: the blocks of the second 64-bit word land in the first.
  std::string wide(140, '.');
  wide[131] = '#';
  const AlphaMask mask = Mask({wide, wide}, 1, 2);
  EXPECT_TRUE(mask.Contains(65, 0));
  EXPECT_FALSE(mask.Contains(64, 0));
  EXPECT_FALSE(mask.Contains(70, 0));
}

TEST(AlphaRegion, AnImageAtAFractionalScaleGivesEveryDesktopPixelItTouches) {
  struct Case {
    const char* what;
    std::vector<std::string> image;
    PixelSize covered;
    std::vector<std::string> outline;
  };
  const Case cases[] = {
      // 5 pixels over 4 (125 %): the middle one straddles two desktop
      // pixels, the outer ones lie within one.
      {"straddling", {"..#.."}, {4, 1}, {".##."}},
      {"the first and the last", {"#...#"}, {4, 1}, {"#..#"}},
      // 3 over 2 (150 %), both ways: a corner pixel reaches two by two.
      {"a corner", {"...", ".#.", "..."}, {2, 2}, {"##", "##"}},
      {"clear", {"...", "...", "..."}, {2, 2}, {"..", ".."}},
      // 44 over 35 (a small ladybug at 125 %): nothing falls off the end.
      {"the far edge", {std::string(43, '.') + "#"}, {35, 1}, {std::string(34, '.') + "#"}},
      {"opaque throughout", {std::string(44, '#')}, {35, 1}, {std::string(35, '#')}},
      // A whole ratio gives the same outline as whole blocks.
      {"twice", {"..##.#", "...#..", "#.....", "......"}, {3, 2}, {".##", "#.."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Stretched(c.image, c.covered), Mask(c.outline, 1));
  }
  const std::vector<std::string> dense = {"..##.#", "...#..", "#.....", "......"};
  EXPECT_EQ(Stretched(dense, {3, 2}), Mask(dense, 1, 2));
}

TEST(AlphaRegion, MasksDifferOnlyWhenTheOutlineDoes) {
  EXPECT_EQ(Mask({"+#", "#."}, 128), Mask({".#", "#."}, 128));
  EXPECT_FALSE(Mask({"+#", "#."}, 1) == Mask({".#", "#."}, 1));
  EXPECT_FALSE(Mask({"#."}, 1) == Mask({"#", "."}, 1));
}

}  // namespace
}  // namespace dotwander
