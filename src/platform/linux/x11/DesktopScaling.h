// Desktop pixels and the X server's root-window pixels. Where a monitor is
// scaled (a device pixel ratio of 2 at 192 dpi), the core's coordinates are
// logical: a monitor of 2560 x 1440 device pixels at scale 2 is 1280 x 720
// desktop pixels. The root window knows only device pixels, so every
// position going to X and every pointer position coming from it passes
// through here.
//
// Monitors are laid out from their device origins, measured from the
// primary's origin at start and divided by the smallest scale of all:
// monitors of one scale then lie edge to edge as they do on the root, and
// monitors of mixed scales never overlap (they may leave a gap between
// them, which ladybugs do not cross).
#pragma once

#include <vector>

#include "Geometry.h"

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
  // counts as 1. `origin` is the root point that is desktop 0,0.
  struct DeviceMonitor {
    ScreenRect device;
    double scale = 1.0;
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
  const ScaledMonitor* Nearest(ScreenPoint point, ScreenRect ScaledMonitor::*area) const;

  std::vector<ScaledMonitor> monitors_;
  ScreenPoint origin_;
};

}  // namespace dotwander
