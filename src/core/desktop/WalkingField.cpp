/*
 * Answers geometry questions about ladybugs and monitors with free functions that keep no state
 * between calls. Position tests turn a position into a box with BoxOf and a monitor into one with
 * WalkingArea, then compare the two. KeptOnField builds on InsideField and MonitorOf, while
 * NudgedBack works on the one monitor its caller picks. Lookups that involve no ladybug go by the
 * whole screen area or the primary flag, and hand back copies.
 */
#include "desktop/WalkingField.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace dotwander {
namespace {

// The walking area reaches 5 pixels past a monitor's top and left edges,
// and a ladybug counts as 40 pixels wide and high whatever its size.
constexpr double kOuterMargin = -5;
constexpr double kLadybugExtent = 40;
constexpr double kNudge = 3;

struct Box {
  double left, top, right, bottom;
};

// Subtracting the negative margin moves the left and top edges inwards: x = -5 gives a left edge
// of 0, just inside a monitor at 0. The box is therefore 35 pixels wide and high.
Box BoxOf(LadybugPosition position) {
  return {position.x - kOuterMargin, position.y - kOuterMargin, position.x + kLadybugExtent,
          position.y + kLadybugExtent};
}

Box WalkingArea(const Monitor& monitor) {
  const double left = monitor.area.x;
  const double top = monitor.area.y;
  return {left, top, left + monitor.workArea.width, top + monitor.workArea.height};
}

// Shared edges count as covered, which the pieces from Cuts depend on, since they can end exactly
// on an area's edge.
bool Covers(const Box& area, const Box& part) {
  return part.left >= area.left && part.right <= area.right && part.top >= area.top &&
         part.bottom <= area.bottom;
}

// The box's edges on one axis, cut wherever a walking area begins or ends
// inside it: every piece between two cuts then lies wholly inside or wholly
// outside each area on that axis.
std::vector<double> Cuts(double from, double to, const Monitors& monitors, bool horizontal) {
  // A box from 1905 to 1940 over areas 0 to 1920 and 1920 to 3840 gives 1905, 1920, 1940; the
  // shared edge comes in twice, and sorting puts the two side by side for unique.
  std::vector<double> cuts{from, to};
  for (const Monitor& monitor : monitors) {
    const Box area = WalkingArea(monitor);
    const std::array<double, 2> edges =
        horizontal ? std::array{area.left, area.right} : std::array{area.top, area.bottom};
    for (const double edge : edges) {
      if (edge > from && edge < to) cuts.push_back(edge);
    }
  }
  std::ranges::sort(cuts);
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

double Overlap(const Box& a, const Box& b) {
  const double width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const double height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  // Both sides are tested because two negative ones would multiply to a positive area for boxes
  // apart on both axes.
  return width > 0 && height > 0 ? width * height : 0;
}

double Gap(const Box& a, const Box& b) {
  const double dx = std::max({0.0, b.left - a.right, a.left - b.right});
  const double dy = std::max({0.0, b.top - a.bottom, a.top - b.bottom});
  return std::hypot(dx, dy);
}

}  // namespace

bool InsideField(const Monitors& monitors, LadybugPosition position) {
  const Box box = BoxOf(position);
  // The common desktop, asked at every step, needs no cutting.
  if (monitors.size() == 1) return Covers(WalkingArea(monitors.front()), box);
  const std::vector<double> xs = Cuts(box.left, box.right, monitors, true);
  const std::vector<double> ys = Cuts(box.top, box.bottom, monitors, false);
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
      // One monitor must cover a whole piece, but different pieces may have different monitors, so
      // a box across a seam can be inside.
      const Box piece{xs[i], ys[j], xs[i + 1], ys[j + 1]};
      if (std::ranges::none_of(monitors, [&](const Monitor& monitor) {
            return Covers(WalkingArea(monitor), piece);
          })) {
        return false;
      }
    }
  }
  return !monitors.empty();
}

std::optional<std::size_t> MonitorOf(const Monitors& monitors, LadybugPosition position) {
  if (monitors.empty()) return std::nullopt;
  const Box box = BoxOf(position);
  std::size_t best = 0;
  double bestOverlap = -1;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const double overlap = Overlap(box, WalkingArea(monitors[i]));
    if (overlap > bestOverlap) {
      best = i;
      bestOverlap = overlap;
    }
  }
  if (bestOverlap > 0) return best;
  // With no overlap anywhere best is still 0, so it matches this first gap and the loop can begin
  // at 1.
  double bestGap = Gap(box, WalkingArea(monitors[0]));
  for (std::size_t i = 1; i < monitors.size(); ++i) {
    const double gap = Gap(box, WalkingArea(monitors[i]));
    if (gap < bestGap) {
      best = i;
      bestGap = gap;
    }
  }
  return best;
}

LadybugPosition NudgedBack(const Monitor& monitor, LadybugPosition position) {
  const Box area = WalkingArea(monitor);
  // With the left edge at 0, x = -7 becomes -4 but -20 only -17, so one call may leave the ladybug
  // outside.
  if (position.x < area.left + kOuterMargin) position.x += kNudge;
  if (position.y < area.top + kOuterMargin) position.y += kNudge;
  if (position.x + kLadybugExtent > area.right) position.x -= kNudge;
  if (position.y + kLadybugExtent > area.bottom) position.y -= kNudge;
  return position;
}

LadybugPosition KeptOnField(const Monitors& monitors, LadybugPosition position) {
  if (monitors.empty() || InsideField(monitors, position)) return position;
  const Box area = WalkingArea(monitors[*MonitorOf(monitors, position)]);
  // A monitor too small for a ladybug keeps it at its top-left limit.
  const auto clamp = [](double value, double low, double high) {
    // With a right edge of 1920, x = 1900 becomes 1880. std::clamp would not do here, as it is
    // undefined when low exceeds high.
    return std::max(low, std::min(value, high));
  };
  return {clamp(position.x, area.left + kOuterMargin, area.right - kLadybugExtent),
          clamp(position.y, area.top + kOuterMargin, area.bottom - kLadybugExtent)};
}

ScreenPoint StartingPoint(const Monitor& monitor) {
  return {monitor.area.x + monitor.area.width / 2, monitor.area.y + monitor.area.height / 2};
}

std::optional<Monitor> PrimaryMonitor(const Monitors& monitors) {
  const auto primary = std::ranges::find_if(monitors, &Monitor::primary);
  if (primary != monitors.end()) return *primary;
  if (!monitors.empty()) return monitors.front();
  return std::nullopt;
}

std::optional<Monitor> MonitorAt(const Monitors& monitors, ScreenPoint point) {
  const auto holding =
      std::ranges::find_if(monitors, [&](const Monitor& m) { return m.area.Contains(point); });
  if (holding != monitors.end()) return *holding;
  return PrimaryMonitor(monitors);
}

Monitors PrimaryFirst(const Monitors& monitors) {
  Monitors ordered = monitors;
  // Stable, so A, B, C with B primary becomes B, A, C.
  std::ranges::stable_partition(ordered, &Monitor::primary);
  return ordered;
}

}  // namespace dotwander
