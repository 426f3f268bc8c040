/*
 * Turns the compositor's layout positions into desktop coordinates by subtracting the desktop's
 * origin, and builds the monitor list and the test of which outputs show a box on that. It keeps
 * no state: callers pass the same origin each time to get matching places.
 */
#include "wayland/OutputLayout.h"

#include <algorithm>

namespace dotwander {
namespace {

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  // Edges that only touch do not overlap: a box from 1900 with width 20 ends at 1920 and misses an
  // output starting there.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

std::optional<std::size_t> PrimaryOutput(const std::vector<OutputPlace>& outputs) {
  std::optional<std::size_t> primary;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const OutputPlace& output = outputs[i];
    const bool atOrigin = output.layoutPosition == ScreenPoint{0, 0};
    if (!primary) {
      primary = i;
      continue;
    }
    const OutputPlace& chosen = outputs[*primary];
    const bool chosenAtOrigin = chosen.layoutPosition == ScreenPoint{0, 0};
    // Lying at the layout's origin beats the order of announcement: an output at 0,0 announced
    // second wins over one at 1920,0 announced first. If both or neither lie there, the earlier
    // one wins, and a tie keeps the lower index.
    if (atOrigin != chosenAtOrigin ? atOrigin : output.announced < chosen.announced) primary = i;
  }
  return primary;
}

ScreenPoint DesktopOriginOf(const OutputPlace& output, ScreenPoint desktopOrigin) {
  // With the desktop's origin at 1920,0, an output at layout 0,0 lies at -1920,0, so negative
  // places are normal.
  return {output.layoutPosition.x - desktopOrigin.x, output.layoutPosition.y - desktopOrigin.y};
}

Monitors MonitorsOf(const std::vector<OutputPlace>& outputs, ScreenPoint desktopOrigin) {
  const std::optional<std::size_t> primary = PrimaryOutput(outputs);
  Monitors monitors;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const OutputPlace& output = outputs[i];
    const ScreenPoint origin = DesktopOriginOf(output, desktopOrigin);
    monitors.push_back({{origin.x, origin.y, output.size.width, output.size.height},
                        output.workArea,
                        output.scale > 0 ? output.scale : 1.0,
                        primary == i});
  }
  return monitors;
}

bool OutputShows(const OutputPlace& output, ScreenPoint desktopOrigin, ScreenRect box) {
  const ScreenPoint origin = DesktopOriginOf(output, desktopOrigin);
  return Overlap(box, {origin.x, origin.y, output.size.width, output.size.height});
}

std::vector<std::size_t> OutputsShowing(const std::vector<OutputPlace>& outputs,
                                        ScreenPoint desktopOrigin, ScreenRect box) {
  std::vector<std::size_t> showing;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (OutputShows(outputs[i], desktopOrigin, box)) showing.push_back(i);
  }
  return showing;
}

}  // namespace dotwander
