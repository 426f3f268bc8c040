/*
 * Converts points by shifting them by origin_ and leaving the scaling to LogicalDesktop, which
 * works in whole units of scale. The constructor builds that layout and the monitor list from the
 * same input; both conversions then only read it.
 */
#include "x11/DesktopScaling.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace dotwander {
namespace {

// Qt's device pixel ratios in units of 1/9600: exact for every ratio an
// Xft.dpi gives (1.25 is 12000, 120 dpi times 100), and for every
// hundredth of a percent.
constexpr int kScaleUnit = 9600;

int ScaleInUnits(double scale) {
  // Written as a negation so that NaN also falls back to a scale of 1.
  if (!(scale > 0)) return kScaleUnit;
  return static_cast<int>(std::lround(scale * kScaleUnit));
}

}  // namespace

DesktopScaling::DesktopScaling(const std::vector<DeviceMonitor>& monitors, ScreenPoint origin)
    : origin_(origin) {
  std::vector<PhysicalMonitor> physical;
  physical.reserve(monitors.size());
  for (const DeviceMonitor& monitor : monitors) {
    // With an origin of 1920,0, a monitor at device 1920,0 starts at 0,0 and one at 0,0 starts at
    // -1920,0.
    const ScreenRect area{monitor.device.x - origin.x, monitor.device.y - origin.y,
                          monitor.device.width, monitor.device.height};
    physical.push_back({area, area, ScaleInUnits(monitor.scale), monitor.primary});
  }
  desktop_ = LogicalDesktop(std::move(physical), kScaleUnit);
  monitors_.reserve(monitors.size());
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const double scale = monitors[i].scale > 0 ? monitors[i].scale : 1.0;
    // Pairs by index, so LogicalMonitors must keep the order of the input.
    monitors_.push_back({monitors[i].device, desktop_.LogicalMonitors()[i].area, scale});
  }
}

ScreenPoint DesktopScaling::ToDevice(ScreenPoint desktop) const {
  const ScreenPoint physical = desktop_.ToPhysical(desktop);
  return {physical.x + origin_.x, physical.y + origin_.y};
}

ScreenPoint DesktopScaling::ToDesktop(ScreenPoint device) const {
  return desktop_.ToLogical({device.x - origin_.x, device.y - origin_.y});
}

}  // namespace dotwander
