/*
 * Checks how monitors given in device pixels, each with a scale, are laid out in desktop pixels,
 * and how points travel between the two. The origin passed in is the device point that becomes
 * desktop 0,0. A point is measured from its monitor's corner, scaled, and set off from the same
 * monitor's corner on the other side, so the point tests rest on the layout that the first test
 * pins down.
 */
#include <gtest/gtest.h>

#include "x11/DesktopScaling.h"

namespace dotwander {
namespace {

using Device = DesktopScaling::DeviceMonitor;

// Sizes are divided by the scale and rounded: 1366 at 1.5 is 910.67 and becomes 911. In the 125 %
// row the shared edge is 960 device pixels long. Its middle, 480, is 384 down on the left (480 /
// 1.25) and 320 down on the right (480 / 1.5), so the right monitor starts at 64.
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
      // Mixed scales: touching monitors stay touching, as on Windows, the
      // middle of each shared edge at one place on both sides.
      {"mixed",
       {{{0, 0, 2560, 1440}, 2.0}, {{2560, 0, 1920, 1080}, 1.0}, {{-1920, 0, 1920, 1080}, 1.0}},
       {0, 0},
       {{0, 0, 1280, 720}, {1280, -270, 1920, 1080}, {-1920, -270, 1920, 1080}}},
      {"125 % beside 150 %",
       {{{0, 0, 1280, 960}, 1.25, true}, {{1280, 0, 1536, 1152}, 1.5}},
       {0, 0},
       {{0, 0, 1024, 768}, {1024, 64, 1024, 768}}},
      {"100 % beside 150 %, the primary second",
       {{{1920, 0, 1920, 1080}, 1.5}, {{0, 0, 1920, 1080}, 1.0, true}},
       {0, 0},
       {{1920, 180, 1280, 720}, {0, 0, 1920, 1080}}},
      {"no usable scale counts as 1", {{{0, 0, 800, 600}, 0.0}}, {0, 0}, {{0, 0, 800, 600}}},
  };
  for (const Case& c : cases) {
    const DesktopScaling scaling(c.monitors, c.origin);
    // Stops here on a wrong count, since the loop would index past a shorter result. Results keep
    // the order of the input.
    ASSERT_EQ(scaling.Monitors().size(), c.desktop.size()) << c.name;
    for (std::size_t i = 0; i < c.desktop.size(); ++i) {
      EXPECT_EQ(scaling.Monitors()[i].desktop, c.desktop[i]) << c.name << ", monitor " << i;
      EXPECT_EQ(scaling.Monitors()[i].device, c.monitors[i].device) << c.name;
    }
  }
}

TEST(DesktopScalingTest, PointsBetweenDesktopAndRoot) {
  // A primary at 2x whose origin is not the root's; a 1x monitor touching
  // it on the right (desktop 1280 on, 270 up; device 2660 on); a 1.5x one
  // touching it below (desktop 720 down, 160 left; device 1440 down).
  const DesktopScaling scaling(
      {{{100, 0, 2560, 1440}, 2.0}, {{2660, 0, 1920, 1080}, 1.0}, {{100, 1440, 1920, 1080}, 1.5}},
      {100, 0});
  struct Case {
    const char* name;
    ScreenPoint desktop;
    ScreenPoint device;
    bool backAgain = true;
  };
  // One desktop pixel into the 1.5x monitor is 1.5 device pixels, rounded up to 2, hence 102.
  // Rounded down, 101 would lead back to the desktop pixel before it, and the way back would fail.
  const Case cases[] = {
      {"the origin", {0, 0}, {100, 0}},
      {"on the primary", {100, 50}, {300, 100}},
      {"its last pixel", {1279, 719}, {2658, 1438}},
      {"on the 1x monitor", {1280, 10}, {2660, 280}},
      {"across the edge from the primary's last pixel", {1280, 0}, {2660, 270}},
      {"left of the desktop: the primary's scale", {-10, 100}, {80, 200}},
      {"on the 1.5x monitor", {-160, 720}, {100, 1440}},
      {"below the primary's origin", {0, 720}, {340, 1440}},
      {"a pixel of 1.5x starting mid-way", {-159, 721}, {102, 1442}},
      {"the next one", {-158, 722}, {103, 1443}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scaling.ToDevice(c.desktop), c.device) << c.name;
    if (c.backAgain) {
      EXPECT_EQ(scaling.ToDesktop(c.device), c.desktop) << c.name;
    }
  }
  EXPECT_EQ(scaling.ToDesktop({2680, 20}), (ScreenPoint{1300, -250}));
  // Every monitor keeps its own scale.
  EXPECT_EQ(scaling.Monitors()[2].desktop, (ScreenRect{-160, 720, 1280, 720}));
  EXPECT_EQ(scaling.Monitors()[2].scale, 1.5);
}

TEST(DesktopScalingTest, EveryDevicePixelOfADesktopPixelGivesItBack) {
  struct Case {
    ScreenPoint device;
    ScreenPoint desktop;
  };
  // Rounding goes down below zero too: device -1 is -0.5 and gives -1. Cutting off the fraction
  // would give 0.
  const DesktopScaling twice({{{0, 0, 2560, 1440}, 2.0}}, {0, 0});
  for (const Case& c : {Case{{200, 100}, {100, 50}}, Case{{201, 101}, {100, 50}},
                        Case{{-1, -2}, {-1, -1}}, Case{{2600, 1500}, {1300, 750}}}) {
    EXPECT_EQ(twice.ToDesktop(c.device), c.desktop) << c.device.x << "," << c.device.y;
  }
  const DesktopScaling oneAndAHalf({{{0, 0, 1920, 1080}, 1.5}}, {0, 0});
  // Three device pixels share two desktop pixels, so twelve make four rounds. The way back may not
  // pass the starting pixel: 11 gives 7, and 7 * 1.5 = 10.5 rounds up to 11.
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
