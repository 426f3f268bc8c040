#include <gtest/gtest.h>

#include "x11/DesktopScaling.h"

namespace dotwander {
namespace {

using Device = DesktopScaling::DeviceMonitor;

TEST(DesktopScalingTest, MonitorsInDesktopPixels) {
  struct Case {
    const char* name;
    std::vector<Device> monitors;
    ScreenPoint origin;
    std::vector<ScreenRect> desktop;
  };
  const Case cases[] = {
      {"unscaled", {{{0, 0, 1920, 1080}, 1.0}}, {0, 0}, {{0, 0, 1920, 1080}}},
      {"one at 2x", {{{0, 0, 2560, 1440}, 2.0}}, {0, 0}, {{0, 0, 1280, 720}}},
      {"two at 2x lie edge to edge",
       {{{0, 0, 2560, 1440}, 2.0}, {{2560, 0, 2560, 1440}, 2.0}},
       {0, 0},
       {{0, 0, 1280, 720}, {1280, 0, 1280, 720}}},
      {"two at 1.5, the primary right of the root's origin",
       {{{1366, 0, 1920, 1080}, 1.5}, {{0, 0, 1366, 768}, 1.5}},
       {1366, 0},
       {{0, 0, 1280, 720}, {-911, 0, 911, 512}}},
      // Mixed scales: measured by the smaller one, the 1x monitor left of
      // the primary meets it; the one right of it leaves a gap, and none
      // overlaps.
      {"mixed",
       {{{0, 0, 2560, 1440}, 2.0}, {{2560, 0, 1920, 1080}, 1.0}, {{-1920, 0, 1920, 1080}, 1.0}},
       {0, 0},
       {{0, 0, 1280, 720}, {2560, 0, 1920, 1080}, {-1920, 0, 1920, 1080}}},
      {"no usable scale counts as 1", {{{0, 0, 800, 600}, 0.0}}, {0, 0}, {{0, 0, 800, 600}}},
  };
  for (const Case& c : cases) {
    const DesktopScaling scaling(c.monitors, c.origin);
    ASSERT_EQ(scaling.Monitors().size(), c.desktop.size()) << c.name;
    for (std::size_t i = 0; i < c.desktop.size(); ++i) {
      EXPECT_EQ(scaling.Monitors()[i].desktop, c.desktop[i]) << c.name << ", monitor " << i;
      EXPECT_EQ(scaling.Monitors()[i].device, c.monitors[i].device) << c.name;
    }
  }
}

TEST(DesktopScalingTest, PointsBetweenDesktopAndRoot) {
  // A primary at 2x whose origin is not the root's; a 1x monitor right of
  // it (desktop 2560 on, device 2660 on); a 1.5x one below the primary
  // (desktop 1440 down, device 1440 down).
  const DesktopScaling scaling(
      {{{100, 0, 2560, 1440}, 2.0}, {{2660, 0, 1920, 1080}, 1.0}, {{100, 1440, 1920, 1080}, 1.5}},
      {100, 0});
  struct Case {
    const char* name;
    ScreenPoint desktop;
    ScreenPoint device;
    bool backAgain = true;
  };
  const Case cases[] = {
      {"the origin", {0, 0}, {100, 0}},
      {"on the primary", {100, 50}, {300, 100}},
      {"its last pixel", {1279, 719}, {2658, 1438}},
      {"on the 1x monitor", {2560, 10}, {2660, 10}},
      // Past the primary's edge a window still takes the primary's scale;
      // on the root that place belongs to the next monitor.
      {"in the gap: the nearest monitor's scale", {1290, 10}, {2680, 20}, false},
      {"left of the desktop: the primary's scale", {-10, 100}, {80, 200}},
      {"on the 1.5x monitor", {0, 1440}, {100, 1440}},
      {"a pixel of 1.5x starting mid-way", {1, 1441}, {102, 1442}},
      {"the next one", {2, 1442}, {103, 1443}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scaling.ToDevice(c.desktop), c.device) << c.name;
    if (c.backAgain) {
      EXPECT_EQ(scaling.ToDesktop(c.device), c.desktop) << c.name;
    }
  }
  EXPECT_EQ(scaling.ToDesktop({2680, 20}), (ScreenPoint{2580, 20}));
}

TEST(DesktopScalingTest, EveryDevicePixelOfADesktopPixelGivesItBack) {
  struct Case {
    ScreenPoint device;
    ScreenPoint desktop;
  };
  const DesktopScaling twice({{{0, 0, 2560, 1440}, 2.0}}, {0, 0});
  for (const Case& c : {Case{{200, 100}, {100, 50}}, Case{{201, 101}, {100, 50}},
                        Case{{-1, -2}, {-1, -1}}, Case{{2600, 1500}, {1300, 750}}}) {
    EXPECT_EQ(twice.ToDesktop(c.device), c.desktop) << c.device.x << "," << c.device.y;
  }
  const DesktopScaling oneAndAHalf({{{0, 0, 1920, 1080}, 1.5}}, {0, 0});
  for (int device = 0; device < 12; ++device) {
    const int desktop = oneAndAHalf.ToDesktop({device, 0}).x;
    EXPECT_EQ(desktop, device * 2 / 3) << device;
    EXPECT_LE(oneAndAHalf.ToDevice({desktop, 0}).x, device) << device;
  }
}

TEST(DesktopScalingTest, WithoutMonitorsOnlyTheOriginMoves) {
  const DesktopScaling none({}, {50, 20});
  EXPECT_EQ(none.ToDevice({10, 10}), (ScreenPoint{60, 30}));
  EXPECT_EQ(none.ToDesktop({60, 30}), (ScreenPoint{10, 10}));
}

}  // namespace
}  // namespace dotwander
