// Where ladybugs may walk on a desktop of one or more monitors. A ladybug
// is inside when the box from (x + 5, y + 5) to (x + 40, y + 40) of its
// position x, y lies within the union of the monitors' walking areas. A
// monitor's walking area is its top-left corner with its work area's width
// and height: only the work area's size counts, so ladybugs walk under
// panels at a monitor's top or left. On one monitor at 0,0 this is exactly
// "x >= -5, y >= -5, x + 40 <= width, y + 40 <= height".
#pragma once

#include <cstddef>
#include <optional>

#include "desktop/Monitor.h"

namespace dotwander {

// A ladybug's position: its window's top-left corner, before rounding.
struct LadybugPosition {
  double x = 0;
  double y = 0;
};

bool InsideField(const Monitors& monitors, LadybugPosition position);

// The monitor a ladybug is on: the one whose walking area covers most of
// its box, the nearest when none covers any of it; the first of equals.
// Nothing when there are no monitors.
std::optional<std::size_t> MonitorOf(const Monitors& monitors, LadybugPosition position);

// A position outside moved back towards the inside of `monitor`: 3 pixels
// on each axis where it is beyond the monitor's walking area, the left
// and top tests first, each on what the tests before it left.
LadybugPosition NudgedBack(const Monitor& monitor, LadybugPosition position);

// The same position when inside; otherwise the nearest position inside
// the walking area of the monitor nearest to it.
LadybugPosition KeptOnField(const Monitors& monitors, LadybugPosition position);

// Where a new ladybug starts on `monitor`: its centre, the monitor's width
// and height each divided by 2 (integer division) from its top-left.
ScreenPoint StartingPoint(const Monitor& monitor);

// The primary monitor, else the first; nothing when there are none.
std::optional<Monitor> PrimaryMonitor(const Monitors& monitors);

// The monitor holding `point`, else the primary.
std::optional<Monitor> MonitorAt(const Monitors& monitors, ScreenPoint point);

// The monitors in dealing order: the primary first, then the rest as
// reported.
Monitors PrimaryFirst(const Monitors& monitors);

}  // namespace dotwander
