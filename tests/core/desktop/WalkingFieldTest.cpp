// Where ladybugs may walk on one or several monitors: the union bounds, the
// monitor a ladybug is on, the nudges back, keeping ladybugs on the desktop
// after a change, start points and the dealing order.
#include <gtest/gtest.h>

#include "desktop/WalkingField.h"

namespace dotwander {
namespace {

Monitor MonitorAt(int x, int y, int width, int height, int workWidth, int workHeight,
                  bool primary = false) {
  return {{x, y, width, height}, {workWidth, workHeight}, 1.0, primary};
}

// Side by side, unequal height: 1920x1080 primary (work area 1920x1040),
// and 1280x1024 to its right.
const Monitors kSideBySide = {MonitorAt(0, 0, 1920, 1080, 1920, 1040, true),
                              MonitorAt(1920, 0, 1280, 1024, 1280, 1024)};
// One left of the primary, at negative x; one below it; one apart with a gap.
const Monitors kLeftOfPrimary = {MonitorAt(0, 0, 1024, 768, 1024, 768, true),
                                 MonitorAt(-1280, 0, 1280, 1024, 1280, 1024)};
const Monitors kBelow = {MonitorAt(0, 0, 1024, 768, 1024, 768, true),
                         MonitorAt(0, 768, 1024, 768, 1024, 768)};
const Monitors kWithGap = {MonitorAt(0, 0, 1024, 768, 1024, 768, true),
                           MonitorAt(1124, 0, 1024, 768, 1024, 768)};

TEST(WalkingField, InsideIsTheBoxWithinTheUnionOfWalkingAreas) {
  struct Case {
    const char* what;
    const Monitors& monitors;
    LadybugPosition position;
    bool inside;
  };
  const Monitors one = {MonitorAt(0, 0, 640, 480, 640, 440, true)};
  const Case cases[] = {
      {"one monitor: the top-left limit", one, {-5, -5}, true},
      {"one monitor: past the left limit", one, {-5.5, 0}, false},
      {"one monitor: the work area's bottom limit", one, {0, 400}, true},
      {"one monitor: past it, under a panel", one, {0, 400.25}, false},
      {"straddling two monitors of equal top", kSideBySide, {1900, 500}, true},
      {"right of the second monitor", kSideBySide, {3200 - 39, 500}, false},
      {"below the taller work area's end on the shorter side", kSideBySide, {1900, 990}, false},
      {"below the taller one only", kSideBySide, {1800, 990}, true},
      {"on the monitor left of the primary", kLeftOfPrimary, {-1000, 900}, true},
      {"across the left edge at negative x", kLeftOfPrimary, {-20, 100}, true},
      {"past the left monitor's left limit", kLeftOfPrimary, {-1285.5, 100}, false},
      {"across into the monitor below", kBelow, {500, 750}, true},
      {"in the gap", kWithGap, {1050, 100}, false},
      {"no monitors", Monitors{}, {0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(InsideField(c.monitors, c.position), c.inside);
  }
}

TEST(WalkingField, NudgesBackAgainstTheMonitorItWasOn) {
  struct Case {
    const char* what;
    const Monitors& monitors;
    LadybugPosition before, after, nudged;
  };
  const Case cases[] = {
      {"right edge of the rightmost", kSideBySide, {3158, 500}, {3160.5, 500}, {3157.5, 500}},
      // Mostly on the primary, whose bottom is not passed: back left only.
      {"into the shorter monitor's missing strip",
       kSideBySide,
       {1895, 999},
       {1897.2, 1000},
       {1894.2, 1000}},
      {"left edge at negative x", kLeftOfPrimary, {-1284, 10}, {-1286.5, 10}, {-1283.5, 10}},
      {"a corner: both axes", kBelow, {-4, 1495}, {-6.5, 1497}, {-3.5, 1494}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(InsideField(c.monitors, c.after));
    const auto on = MonitorOf(c.monitors, c.before);
    ASSERT_TRUE(on.has_value());
    const LadybugPosition nudged = NudgedBack(c.monitors[*on], c.after);
    EXPECT_DOUBLE_EQ(nudged.x, c.nudged.x);
    EXPECT_DOUBLE_EQ(nudged.y, c.nudged.y);
  }
}

TEST(WalkingField, KeepsLadybugsOffTheDesktopOnTheNearestMonitor) {
  const Monitors primaryOnly = {kSideBySide[0]};
  // On the removed right monitor, level with the primary's middle.
  LadybugPosition kept = KeptOnField(primaryOnly, {2500, 500});
  EXPECT_DOUBLE_EQ(kept.x, 1880);
  EXPECT_DOUBLE_EQ(kept.y, 500);
  // Below the primary's work area, far to the right.
  kept = KeptOnField(primaryOnly, {3000, 1010});
  EXPECT_DOUBLE_EQ(kept.x, 1880);
  EXPECT_DOUBLE_EQ(kept.y, 1000);
  // In the gap, nearer the second monitor.
  kept = KeptOnField(kWithGap, {1090, 100});
  EXPECT_DOUBLE_EQ(kept.x, 1119);
  // Inside: untouched.
  kept = KeptOnField(kSideBySide, {1900.5, 500.25});
  EXPECT_DOUBLE_EQ(kept.x, 1900.5);
  EXPECT_DOUBLE_EQ(kept.y, 500.25);
}

TEST(WalkingField, StartsAtEachMonitorsCentrePrimaryFirst) {
  const Monitors reported = {MonitorAt(-1280, 0, 1280, 1024, 1280, 1024),
                             MonitorAt(0, 0, 1025, 769, 1025, 729, true),
                             MonitorAt(1025, 0, 800, 600, 800, 600)};
  const Monitors order = PrimaryFirst(reported);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(StartingPoint(order[0]), (ScreenPoint{512, 384}));
  EXPECT_EQ(StartingPoint(order[1]), (ScreenPoint{-640, 512}));
  EXPECT_EQ(StartingPoint(order[2]), (ScreenPoint{1425, 300}));
  EXPECT_EQ(MonitorAt(reported, {-1, 5})->area.x, -1280);
  EXPECT_EQ(MonitorAt(reported, {5000, 5})->area.x, 0);  // off every monitor: the primary
}

}  // namespace
}  // namespace dotwander
