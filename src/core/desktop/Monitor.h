// One monitor of the desktop as the platform reports it. Desktop
// coordinates put the primary monitor's top-left corner at 0,0; monitors
// left of or above it have negative coordinates.
#pragma once

#include <vector>

#include "Geometry.h"

namespace dotwander {

struct Monitor {
  ScreenRect area;       // the whole monitor
  PixelSize workArea;    // what panels and task bars leave of it: its size only
  double scale = 1.0;    // device pixels per desktop pixel; ladybugs on it
                         // are drawn at SpriteDensityFor(scale)
  bool primary = false;  // at most one is
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

using Monitors = std::vector<Monitor>;

// The desktop of a system that knows one screen: the primary at 0,0.
inline Monitors OneMonitor(PixelSize screen, PixelSize workArea) {
  return {Monitor{{0, 0, screen.width, screen.height}, workArea, 1.0, true}};
}

}  // namespace dotwander
