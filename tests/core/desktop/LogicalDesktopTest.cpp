// The logical desktop made from monitors of different DPIs, as a per-monitor
// aware program sees them.
#include <gtest/gtest.h>

#include <vector>

#include "desktop/LogicalDesktop.h"

namespace dotwander {
namespace {

PhysicalMonitor At(int x, int y, int width, int height, int dpi, bool primary = false) {
  return {{x, y, width, height}, {x, y, width, height - 40 * dpi / 96}, dpi, primary};
}

struct LayoutCase {
  const char* name;
  std::vector<PhysicalMonitor> physical;
  std::vector<ScreenRect> logical;
};

class LogicalLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LogicalLayoutTest, PlacesEachMonitor) {
  const LogicalDesktop desktop(GetParam().physical);
  ASSERT_EQ(desktop.LogicalMonitors().size(), GetParam().logical.size());
  for (std::size_t i = 0; i < GetParam().logical.size(); ++i) {
    SCOPED_TRACE(i);
    const Monitor& monitor = desktop.LogicalMonitors()[i];
    const PhysicalMonitor& physical = GetParam().physical[i];
    EXPECT_EQ(monitor.area, GetParam().logical[i]);
    EXPECT_EQ(monitor.scale, physical.dpi / 96.0);
    EXPECT_EQ(monitor.primary, physical.primary);
    EXPECT_EQ(monitor.workArea.height, monitor.area.height - 40);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, LogicalLayoutTest,
    testing::Values(
        LayoutCase{"At96DpiNothingChanges",
                   {At(0, 0, 1280, 1024, 96, true), At(-1920, -56, 1920, 1080, 96),
                    At(1280, 0, 1024, 768, 96)},
                   {{0, 0, 1280, 1024}, {-1920, -56, 1920, 1080}, {1280, 0, 1024, 768}}},
        LayoutCase{"OneScaleEverywhereDividesByIt",
                   {At(2560, 0, 2560, 2048, 192), At(0, 0, 2560, 2048, 192, true),
                    At(0, 2048, 1920, 1080, 192)},
                   {{1280, 0, 1280, 1024}, {0, 0, 1280, 1024}, {0, 1024, 960, 540}}},
        // Tops aligned physically: the middle of the shared 1080 pixels of
        // edge is logical 540 on both.
        LayoutCase{"TwiceTheScaleToTheRight",
                   {At(0, 0, 1920, 1080, 96, true), At(1920, 0, 3840, 2160, 192)},
                   {{0, 0, 1920, 1080}, {1920, 270, 1920, 1080}}},
        LayoutCase{"SmallerScaleToTheLeftBottomsAligned",
                   {At(0, 0, 3840, 2160, 192, true), At(-1920, 1080, 1920, 1080, 96)},
                   {{0, 0, 1920, 1080}, {-1920, 270, 1920, 1080}}},
        LayoutCase{"AboveAtAThirdMore",
                   {At(0, 0, 2880, 1620, 144, true), At(480, -1080, 1920, 1080, 96)},
                   {{0, 0, 1920, 1080}, {0, -1080, 1920, 1080}}},
        // The second is placed against the third, which it touches.
        LayoutCase{"AChainKeepsEveryEdge",
                   {At(0, 0, 1920, 1080, 96, true), At(5760, 0, 1920, 1080, 96),
                    At(1920, 0, 3840, 2160, 192)},
                   {{0, 0, 1920, 1080}, {3840, 0, 1920, 1080}, {1920, 270, 1920, 1080}}},
        // A gap is measured in the scale of the monitor it starts from.
        LayoutCase{"ApartByAGap",
                   {At(0, 0, 2000, 1000, 192, true), At(2200, 0, 1000, 1000, 96)},
                   {{0, 0, 1000, 500}, {1100, -250, 1000, 1000}}},
        LayoutCase{
            "FractionalScaleRoundsSizesUp", {At(0, 0, 1366, 768, 120, true)}, {{0, 0, 1093, 615}}}),
    [](const testing::TestParamInfo<LayoutCase>& param) { return param.param.name; });

TEST(LogicalDesktopTest, WithoutMonitorsLogicalIsPhysical) {
  const LogicalDesktop desktop;
  EXPECT_TRUE(desktop.LogicalMonitors().empty());
  EXPECT_EQ(desktop.ToLogical({-5, 7}), (ScreenPoint{-5, 7}));
  EXPECT_EQ(desktop.ToPhysical({-5, 7}), (ScreenPoint{-5, 7}));
  EXPECT_EQ(desktop.WindowToPhysical({-5, 7}, {40, 40}), (ScreenPoint{-5, 7}));
}

TEST(LogicalDesktopTest, PointsGoByTheMonitorHoldingThem) {
  const LogicalDesktop desktop({At(0, 0, 1920, 1080, 96, true), At(1920, 0, 3840, 2160, 192)});
  struct Case {
    ScreenPoint physical;
    ScreenPoint logical;
  };
  for (const Case& c : {Case{{100, 200}, {100, 200}}, Case{{1919, 1079}, {1919, 1079}},
                        Case{{1920, 0}, {1920, 270}}, Case{{1921, 1}, {1920, 270}},
                        Case{{5759, 2159}, {3839, 1349}},
                        // Off every monitor: by the nearest one.
                        Case{{-10, 500}, {-10, 500}}, Case{{6000, 10}, {3960, 275}}}) {
    SCOPED_TRACE(testing::Message() << c.physical.x << "," << c.physical.y);
    EXPECT_EQ(desktop.ToLogical(c.physical), c.logical);
  }
  EXPECT_EQ(desktop.ToPhysical({1920, 270}), (ScreenPoint{1920, 0}));
  EXPECT_EQ(desktop.ToPhysical({2000, 300}), (ScreenPoint{2080, 60}));
}

TEST(LogicalDesktopTest, RoundTripsOnFractionalScales) {
  const LogicalDesktop desktop({At(0, 0, 1366, 768, 120, true), At(1366, 0, 2880, 1620, 144)});
  for (const Monitor& monitor : desktop.LogicalMonitors()) {
    const ScreenRect& area = monitor.area;
    for (int x = area.x; x < area.x + area.width; x += 7) {
      for (int y : {area.y, area.y + 1, area.y + 333, area.y + area.height - 1}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(desktop.ToLogical(desktop.ToPhysical({x, y})), (ScreenPoint{x, y}));
      }
    }
  }
}

TEST(LogicalDesktopTest, AWindowGoesByTheMonitorUnderItsMiddle) {
  // A ladybug 40 logical pixels wide walks right from a 96 DPI monitor
  // onto a 192 DPI one; its middle crosses the edge at logical y 540, the
  // middle of the shared edge, without a jump.
  const LogicalDesktop desktop({At(0, 0, 1920, 1080, 96, true), At(1920, 0, 3840, 2160, 192)});
  const PixelSize side{40, 40};
  EXPECT_EQ(desktop.WindowToPhysical({1879, 520}, side), (ScreenPoint{1879, 520}));
  // Middle at 1919: still on the left, 40 physical pixels wide.
  EXPECT_EQ(desktop.WindowToPhysical({1899, 520}, side), (ScreenPoint{1899, 520}));
  // Middle at 1920: on the right, 80 physical pixels wide around the edge.
  EXPECT_EQ(desktop.WindowToPhysical({1900, 520}, side), (ScreenPoint{1880, 500}));
  EXPECT_EQ(desktop.WindowToPhysical({1950, 520}, side), (ScreenPoint{1980, 500}));
}

}  // namespace
}  // namespace dotwander
