// The desktop in the core's logical pixels, made from the monitors as a
// per-monitor DPI aware program sees them: rectangles in physical pixels,
// each monitor with its own DPI.
//
// Each monitor keeps its physical size divided by its scale. The primary
// keeps its top-left corner at 0,0; every other monitor is placed next to
// the nearest monitor already placed (the primary first), so that monitors
// that touch physically touch logically: the gap across the touching axis
// is measured in the placed monitor's scale, and along the shared edge the
// middle of the shared part maps to the same logical coordinate on both
// sides. A ladybug crossing an edge between monitors of different scales
// therefore always finds the other monitor there, and lands exactly where
// it left at the middle of the shared part (elsewhere along the edge it is
// shifted by the difference of the two scales). With one scale everywhere
// logical coordinates are physical ones divided by it; at 96 DPI they are
// the physical ones.
//
// Windows lays out its monitors this way, and the X11 platform makes the
// same logical desktop from Qt's screens (device pixel ratios instead of
// DPIs), so that ladybugs cross between touching monitors of mixed scales
// on both.
//
// Plain C++: no system call, so that it can be tested with tables.
#pragma once

#include <vector>

#include "Geometry.h"
#include "desktop/Monitor.h"

namespace dotwander {

// A monitor as the system reports it to a per-monitor aware program.
struct PhysicalMonitor {
  ScreenRect area;      // physical pixels of the system's virtual screen
  ScreenRect workArea;  // likewise
  int dpi = 96;         // effective DPI: 96 (the default DPI) at 100 % scaling
  bool primary = false;
  friend bool operator==(const PhysicalMonitor&, const PhysicalMonitor&) = default;
};

class LogicalDesktop {
 public:
  // No monitor known: logical and physical pixels are the same.
  LogicalDesktop() = default;
  // `defaultDpi` is the DPI of scale 1: 96 on Windows; a finer unit (9600)
  // takes a device pixel ratio in hundredths of a percent.
  explicit LogicalDesktop(std::vector<PhysicalMonitor> monitors, int defaultDpi = kDefaultDpi);

  static constexpr int kDefaultDpi = 96;

  // In the order given; Monitor::scale is the DPI / the default DPI.
  const Monitors& LogicalMonitors() const { return logical_; }

  // A point on the monitor that holds it (or the nearest one), mapped by
  // that monitor's scale. ToLogical(ToPhysical(p)) == p on monitors of
  // the default DPI or more.
  ScreenPoint ToLogical(ScreenPoint physical) const;
  ScreenPoint ToPhysical(ScreenPoint logical) const;
  // The physical top-left corner of a window covering `logicalSize` from
  // `logicalTopLeft`: placed by the scale of the monitor under its middle,
  // the monitor whose DPI the window's picture is drawn for.
  ScreenPoint WindowToPhysical(ScreenPoint logicalTopLeft, PixelSize logicalSize) const;

  friend bool operator==(const LogicalDesktop&, const LogicalDesktop&) = default;

 private:
  // The index of the monitor holding the point in the given space, or the
  // nearest; -1 without monitors.
  int MonitorAtLogical(ScreenPoint logical) const;
  int MonitorAtPhysical(ScreenPoint physical) const;

  std::vector<PhysicalMonitor> physical_;
  Monitors logical_;
  int defaultDpi_ = kDefaultDpi;
};

}  // namespace dotwander
