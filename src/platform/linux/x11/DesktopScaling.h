// Desktop pixels and the X server's root-window pixels. Where a monitor is
// scaled (a device pixel ratio of 2 at 192 dpi, 1.25 at 120), the core's
// coordinates are logical: a monitor of 2560 x 1440 device pixels at scale
// 2 is 1280 x 720 desktop pixels, one of 1280 x 960 at 1.25 is 1024 x 768.
// The root window knows only device pixels, so every position going to X
// and every pointer position coming from it passes through here.
//
// Monitors are laid out as Windows lays out a per-monitor aware program's
// (desktop/LogicalDesktop.h), measured from the primary's device origin at
// start: each keeps its device size divided by its own scale, and monitors
// that touch on the root touch on the desktop, whatever their scales, so
// ladybugs cross between them.
#pragma once

#include <vector>

#include "Geometry.h"
#include "desktop/LogicalDesktop.h"

namespace dotwander {

// One monitor where the root window has it and where the desktop does.
struct ScaledMonitor {
  ScreenRect device;   // root-window pixels
  ScreenRect desktop;  // desktop pixels
  double scale = 1.0;  // device pixels per desktop pixel
  friend bool operator==(const ScaledMonitor&, const ScaledMonitor&) = default;
};

class DesktopScaling {
 public:
  // Device rectangles and their scales; a scale that is not positive
  // counts as 1. `origin` is the root point that is desktop 0,0, the
  // primary's origin at start. The primary is placed first; without one,
  // the first monitor.
  struct DeviceMonitor {
    ScreenRect device;
    double scale = 1.0;
    bool primary = false;
  };
  DesktopScaling() = default;
  DesktopScaling(const std::vector<DeviceMonitor>& monitors, ScreenPoint origin);

  const std::vector<ScaledMonitor>& Monitors() const { return monitors_; }

  // A desktop point on the root. It is measured against the monitor that
  // holds it, or else the nearest one, so a window's top-left corner takes
  // the scale of the monitor it starts on, also a little off the desktop.
  ScreenPoint ToDevice(ScreenPoint desktop) const;
  // A root point on the desktop, by the monitor that holds it, or else the
  // nearest one; the device pixels of one desktop pixel all give that pixel.
  ScreenPoint ToDesktop(ScreenPoint device) const;

 private:
  std::vector<ScaledMonitor> monitors_;
  LogicalDesktop desktop_;
  ScreenPoint origin_;
};

}  // namespace dotwander
