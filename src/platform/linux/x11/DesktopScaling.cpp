#include "x11/DesktopScaling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace dotwander {
namespace {

// Scales such as 1.25 or 1.5 are exact in binary, but a ratio computed
// from dots per inch may land a hair beside a whole number.
constexpr double kSlack = 1e-9;

double UsableScale(double scale) { return scale > 0 ? scale : 1.0; }

std::int32_t Rounded(double value) { return static_cast<std::int32_t>(std::lround(value)); }

// The device pixels of desktop pixel k are those from k * scale up to
// (k + 1) * scale: the first of them is the place of k, and every one of
// them gives k back.
std::int32_t FirstDevicePixel(std::int32_t desktopOffset, double scale) {
  return static_cast<std::int32_t>(std::ceil(desktopOffset * scale - kSlack));
}

std::int32_t DesktopPixelOf(std::int32_t deviceOffset, double scale) {
  return static_cast<std::int32_t>(std::floor(deviceOffset / scale + kSlack));
}

std::int64_t SquaredDistance(ScreenRect area, ScreenPoint point) {
  const auto outside = [](std::int64_t value, std::int64_t low, std::int64_t length) {
    if (value < low) return low - value;
    if (value >= low + length) return value - (low + length - 1);
    return std::int64_t{0};
  };
  const std::int64_t dx = outside(point.x, area.x, area.width);
  const std::int64_t dy = outside(point.y, area.y, area.height);
  return dx * dx + dy * dy;
}

}  // namespace

DesktopScaling::DesktopScaling(const std::vector<DeviceMonitor>& monitors, ScreenPoint origin)
    : origin_(origin) {
  double smallest = std::numeric_limits<double>::max();
  for (const DeviceMonitor& monitor : monitors)
    smallest = std::min(smallest, UsableScale(monitor.scale));
  monitors_.reserve(monitors.size());
  for (const DeviceMonitor& monitor : monitors) {
    const double scale = UsableScale(monitor.scale);
    const ScreenRect desktop{Rounded((monitor.device.x - origin.x) / smallest),
                             Rounded((monitor.device.y - origin.y) / smallest),
                             Rounded(monitor.device.width / scale),
                             Rounded(monitor.device.height / scale)};
    monitors_.push_back({monitor.device, desktop, scale});
  }
}

const ScaledMonitor* DesktopScaling::Nearest(ScreenPoint point,
                                             ScreenRect ScaledMonitor::*area) const {
  const ScaledMonitor* nearest = nullptr;
  std::int64_t nearestDistance = 0;
  for (const ScaledMonitor& monitor : monitors_) {
    const std::int64_t distance = SquaredDistance(monitor.*area, point);
    if (distance == 0) return &monitor;
    if (!nearest || distance < nearestDistance) {
      nearest = &monitor;
      nearestDistance = distance;
    }
  }
  return nearest;
}

ScreenPoint DesktopScaling::ToDevice(ScreenPoint desktop) const {
  const ScaledMonitor* monitor = Nearest(desktop, &ScaledMonitor::desktop);
  if (!monitor) return {desktop.x + origin_.x, desktop.y + origin_.y};
  return {monitor->device.x + FirstDevicePixel(desktop.x - monitor->desktop.x, monitor->scale),
          monitor->device.y + FirstDevicePixel(desktop.y - monitor->desktop.y, monitor->scale)};
}

ScreenPoint DesktopScaling::ToDesktop(ScreenPoint device) const {
  const ScaledMonitor* monitor = Nearest(device, &ScaledMonitor::device);
  if (!monitor) return {device.x - origin_.x, device.y - origin_.y};
  return {monitor->desktop.x + DesktopPixelOf(device.x - monitor->device.x, monitor->scale),
          monitor->desktop.y + DesktopPixelOf(device.y - monitor->device.y, monitor->scale)};
}

}  // namespace dotwander
