// The compositor's outputs as the desktop sees them. The compositor places
// outputs in a layout of its own; the desktop puts the primary output's
// top-left corner at 0,0, taking as primary the output at the layout's
// origin, or the first one announced when none lies there. The desktop's
// origin stays where the primary was at start, so that places already
// handed out keep their meaning when outputs come and go.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "desktop/Monitor.h"
#include "platform.h"

namespace dotwander {

struct OutputPlace {
  ScreenPoint layoutPosition;  // where the compositor places the output
  PixelSize size;              // its logical size
  PixelSize workArea;          // what panels leave of it
  double scale = 1.0;          // device pixels a logical pixel
  int announced = 0;           // the order of announcement: lower is earlier
};

// The index of the primary output; nothing when there is none.
std::optional<std::size_t> PrimaryOutput(const std::vector<OutputPlace>& outputs);

// The outputs as monitors, in desktop coordinates: the layout moved so that
// `desktopOrigin` (a layout position) is at 0,0.
Monitors MonitorsOf(const std::vector<OutputPlace>& outputs, ScreenPoint desktopOrigin);

// Where the output's top-left corner lies on the desktop.
ScreenPoint DesktopOriginOf(const OutputPlace& output, ScreenPoint desktopOrigin);

// Whether the output shows part of `box` (desktop coordinates).
bool OutputShows(const OutputPlace& output, ScreenPoint desktopOrigin, ScreenRect box);

// The indices of the outputs that show part of `box` (desktop coordinates).
std::vector<std::size_t> OutputsShowing(const std::vector<OutputPlace>& outputs,
                                        ScreenPoint desktopOrigin, ScreenRect box);

}  // namespace dotwander
