/*
 * Converts between physical pixels and the logical desktop. The constructor computes the logical
 * size of each monitor first, since placing needs it, then anchors one monitor and attaches the
 * others one by one, each against a monitor whose logical corner is already known. The conversions
 * find the monitor for a point and scale the point's offset from that monitor's corner, relying on
 * physical_ and logical_ sharing their indexes. Scaling is done in 64 bits, and the resulting
 * coordinates are clamped to 32.
 */
#include "desktop/LogicalDesktop.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

namespace dotwander {
namespace {

// C++ division truncates toward zero, so one is taken off when there is a remainder and the signs
// differ: -3 / 2 gives -1, corrected to -2. Monitors left of or above the primary have negative
// coordinates, where truncation would round the other way.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Negating twice turns the floor into a ceiling: 7 / 2 becomes -FloorDiv(-7, 2), which is 4.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// To the nearest whole number, halves upward, for a positive b: 5 / 2 gives 3 and -5 / 2 gives -2.
std::int64_t RoundDiv(std::int64_t a, std::int64_t b) { return FloorDiv(2 * a + b, 2 * b); }

// A physical length in logical pixels at `dpi` (`unit` being scale 1).
// Rounded up, so that a monitor's logical size covers every physical pixel
// of it.
int LogicalLength(std::int64_t physical, int dpi, std::int64_t unit) {
  // For example, 1921 pixels at 144 DPI with a unit of 96 make 1280.67, so 1281.
  return static_cast<int>(CeilDiv(physical * unit, dpi));
}

// One axis of a monitor: its physical start and length, its logical start
// and length, its DPI.
struct Span {
  std::int64_t start = 0;
  std::int64_t length = 0;
  std::int64_t logicalStart = 0;
  std::int64_t logicalLength = 0;
  int dpi = 96;
  // One past the last pixel, so it equals the start of a neighbour that touches.
  std::int64_t End() const { return start + length; }
};

// Where `placing` starts logically on this axis, placed against `placed`.
std::int64_t LogicalStartBeside(const Span& placed, const Span& placing, std::int64_t unit) {
  if (placing.start >= placed.End()) {
    return placed.logicalStart + placed.logicalLength +
           LogicalLength(placing.start - placed.End(), placed.dpi, unit);
  }
  // Here the start lies a whole logical length before the end: 2880 pixels at 144 DPI that end
  // where a monitor at 0 begins start logically at -1920. placing.logicalStart is not read on any
  // path, as it is not known yet.
  if (placing.End() <= placed.start) {
    return placed.logicalStart - LogicalLength(placed.start - placing.End(), placed.dpi, unit) -
           placing.logicalLength;
  }
  // The ranges overlap: the middle of the overlap (twice it, to stay in
  // whole numbers) gets the same logical coordinate on both monitors.
  const std::int64_t middleTwice =
      std::max(placed.start, placing.start) + std::min(placed.End(), placing.End());
  // With 0 to 1080 at 96 DPI placed and 0 to 2160 at 192 DPI being placed, the middle is 540. That
  // is logical 540 on the first and 270 from the start of the second, which therefore starts at
  // 270.
  const std::int64_t onPlaced =
      placed.logicalStart + RoundDiv((middleTwice - 2 * placed.start) * unit, 2 * placed.dpi);
  return onPlaced - RoundDiv((middleTwice - 2 * placing.start) * unit, 2 * placing.dpi);
}

// How far apart two ranges are (0 when they touch or overlap), and how
// much they overlap.
std::int64_t Gap(std::int64_t aStart, std::int64_t aEnd, std::int64_t bStart, std::int64_t bEnd) {
  return std::max<std::int64_t>({0, bStart - aEnd, aStart - bEnd});
}
std::int64_t Overlap(std::int64_t aStart, std::int64_t aEnd, std::int64_t bStart,
                     std::int64_t bEnd) {
  return std::max<std::int64_t>(0, std::min(aEnd, bEnd) - std::max(aStart, bStart));
}

std::int64_t DistanceSquared(const ScreenRect& rect, ScreenPoint point) {
  // The last pixel is inclusive here, hence the -1: x = 1920 is 1 away from a monitor covering 0
  // to 1919 and 0 from its right-hand neighbour, so an edge point belongs to one of them only.
  const std::int64_t dx = Gap(rect.x, std::int64_t{rect.x} + rect.width - 1, point.x, point.x);
  const std::int64_t dy = Gap(rect.y, std::int64_t{rect.y} + rect.height - 1, point.y, point.y);
  return dx * dx + dy * dy;
}

template <typename AreaOf>
int MonitorAt(std::size_t count, ScreenPoint point, AreaOf areaOf) {
  int best = -1;
  std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t distance = DistanceSquared(areaOf(i), point);
    // Strictly nearer, so the earlier monitor wins a tie; without monitors the answer stays -1.
    if (distance < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = distance;
    }
  }
  return best;
}

std::int32_t ToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

LogicalDesktop::LogicalDesktop(std::vector<PhysicalMonitor> monitors, int defaultDpi)
    : physical_(std::move(monitors)),
      defaultDpi_(defaultDpi > 0 ? defaultDpi : LogicalDesktop::kDefaultDpi) {
  const std::int64_t unit = defaultDpi_;
  for (PhysicalMonitor& monitor : physical_) {
    // The DPI is a divisor in the scaling, so an unknown one counts as scale 1.
    if (monitor.dpi <= 0) monitor.dpi = static_cast<int>(unit);
  }
  const std::size_t count = physical_.size();
  logical_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const PhysicalMonitor& physical = physical_[i];
    Monitor& logical = logical_[i];
    logical.area.width = LogicalLength(physical.area.width, physical.dpi, unit);
    logical.area.height = LogicalLength(physical.area.height, physical.dpi, unit);
    logical.workArea = {LogicalLength(physical.workArea.width, physical.dpi, unit),
                        LogicalLength(physical.workArea.height, physical.dpi, unit)};
    logical.scale = static_cast<double>(physical.dpi) / static_cast<double>(unit);
    logical.primary = physical.primary;
  }
  // The anchor below needs at least one monitor to index.
  if (count == 0) return;

  std::vector<bool> placed(count, false);
  const auto primary = std::find_if(physical_.begin(), physical_.end(),
                                    [](const PhysicalMonitor& m) { return m.primary; });
  // Without a primary the first monitor in the list becomes the anchor.
  const std::size_t first =
      primary != physical_.end() ? static_cast<std::size_t>(primary - physical_.begin()) : 0;
  // The system puts the primary at 0,0; should it not, its corner is
  // scaled like any other point of it.
  logical_[first].area.x = ToInt32(FloorDiv(physical_[first].area.x * unit, physical_[first].dpi));
  logical_[first].area.y = ToInt32(FloorDiv(physical_[first].area.y * unit, physical_[first].dpi));
  placed[first] = true;

  // Reads logical_ at the time of the call, so a monitor placed in an earlier round is seen at its
  // final corner.
  auto spans = [this](std::size_t i) {
    const ScreenRect& area = physical_[i].area;
    const ScreenRect& logical = logical_[i].area;
    const int dpi = physical_[i].dpi;
    return std::pair{Span{area.x, area.width, logical.x, logical.width, dpi},
                     Span{area.y, area.height, logical.y, logical.height, dpi}};
  };
  // Each round places exactly one monitor, so an unplaced and a placed one always exist and best
  // is set.
  for (std::size_t round = 1; round < count; ++round) {
    // The unplaced monitor nearest to a placed one; of those that touch,
    // the one sharing the longest edge.
    std::optional<std::pair<std::size_t, std::size_t>> best;
    std::int64_t bestGap = 0;
    std::int64_t bestShared = 0;
    for (std::size_t placing = 0; placing < count; ++placing) {
      if (placed[placing]) continue;
      for (std::size_t against = 0; against < count; ++against) {
        if (!placed[against]) continue;
        const auto [px, py] = spans(against);
        const auto [mx, my] = spans(placing);
        // The sum of both axes, so monitors meeting only at a corner also have gap 0; the shared
        // length then ranks them behind those with a common edge.
        const std::int64_t gap = Gap(px.start, px.End(), mx.start, mx.End()) +
                                 Gap(py.start, py.End(), my.start, my.End());
        const std::int64_t shared = std::max(Overlap(px.start, px.End(), mx.start, mx.End()),
                                             Overlap(py.start, py.End(), my.start, my.End()));
        // On a full tie the pair found first stays, which makes the layout depend on the order of
        // the list.
        if (!best || gap < bestGap || (gap == bestGap && shared > bestShared)) {
          best = std::pair{placing, against};
          bestGap = gap;
          bestShared = shared;
        }
      }
    }
    const auto [placing, against] = *best;
    const auto [px, py] = spans(against);
    const auto [mx, my] = spans(placing);
    logical_[placing].area.x = ToInt32(LogicalStartBeside(px, mx, unit));
    logical_[placing].area.y = ToInt32(LogicalStartBeside(py, my, unit));
    placed[placing] = true;
  }
}

int LogicalDesktop::MonitorAtLogical(ScreenPoint logical) const {
  return MonitorAt(logical_.size(), logical, [this](std::size_t i) { return logical_[i].area; });
}

int LogicalDesktop::MonitorAtPhysical(ScreenPoint physical) const {
  return MonitorAt(physical_.size(), physical, [this](std::size_t i) { return physical_[i].area; });
}

ScreenPoint LogicalDesktop::ToLogical(ScreenPoint physical) const {
  const std::int64_t unit = defaultDpi_;
  const int index = MonitorAtPhysical(physical);
  if (index < 0) return physical;
  const PhysicalMonitor& from = physical_[static_cast<std::size_t>(index)];
  const ScreenRect& to = logical_[static_cast<std::size_t>(index)].area;
  // Rounded down: the logical pixel that holds the physical one.
  return {ToInt32(to.x + FloorDiv((std::int64_t{physical.x} - from.area.x) * unit, from.dpi)),
          ToInt32(to.y + FloorDiv((std::int64_t{physical.y} - from.area.y) * unit, from.dpi))};
}

// At 144 DPI, logical offset 1 is 1.5 physical pixels, rounded up to 2, and ToLogical takes 2 back
// to 1. Rounding down would give 1, which maps back to 0.
ScreenPoint LogicalDesktop::ToPhysical(ScreenPoint logical) const {
  const std::int64_t unit = defaultDpi_;
  const int index = MonitorAtLogical(logical);
  if (index < 0) return logical;
  const PhysicalMonitor& to = physical_[static_cast<std::size_t>(index)];
  const ScreenRect& from = logical_[static_cast<std::size_t>(index)].area;
  // Rounded up, so that ToLogical gives the logical point back.
  return {ToInt32(to.area.x + CeilDiv((std::int64_t{logical.x} - from.x) * to.dpi, unit)),
          ToInt32(to.area.y + CeilDiv((std::int64_t{logical.y} - from.y) * to.dpi, unit))};
}

// The corner may lie on another monitor than the middle and is still scaled by the middle's. With
// a second monitor at 144 DPI starting at x = 1920 in both spaces, a window 100 wide at logical
// 1900 has its middle at 1950, so its corner goes to 1920 - 30 = 1890.
ScreenPoint LogicalDesktop::WindowToPhysical(ScreenPoint logicalTopLeft,
                                             PixelSize logicalSize) const {
  const std::int64_t unit = defaultDpi_;
  const ScreenPoint middle{logicalTopLeft.x + logicalSize.width / 2,
                           logicalTopLeft.y + logicalSize.height / 2};
  const int index = MonitorAtLogical(middle);
  if (index < 0) return logicalTopLeft;
  const PhysicalMonitor& to = physical_[static_cast<std::size_t>(index)];
  const ScreenRect& from = logical_[static_cast<std::size_t>(index)].area;
  return {ToInt32(to.area.x + CeilDiv((std::int64_t{logicalTopLeft.x} - from.x) * to.dpi, unit)),
          ToInt32(to.area.y + CeilDiv((std::int64_t{logicalTopLeft.y} - from.y) * to.dpi, unit))};
}

}  // namespace dotwander
