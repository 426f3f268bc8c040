// What a Wayland ladybug needs from its owner: the compositor's globals,
// the layer surfaces its subsurfaces hang from (one on each output that
// shows part of the ladybug), the commits of those parents (once per
// wake-up of the loop), the shared input regions and kept frames' buffers,
// and whether run mode's input watch takes the pointer from the ladybugs
// right now.
#pragma once

#include <wayland-client.h>

#include <vector>

#include "platform.h"
#include "wayland/InputRegionCache.h"
#include "wayland/LastingFrameBuffers.h"
#include "wayland/WaylandGlobals.h"

namespace dotwander {

class WaylandLadybugWindow;

class LadybugSurfaceParent {
 public:
  struct ParentOnOutput {
    wl_surface* parent = nullptr;
    ScreenPoint outputOrigin;  // the output's top-left corner on the desktop
  };
  virtual const WaylandGlobals& Globals() const = 0;
  // Replaces `parents` with the parents, on the overlay (always on top) or
  // the bottom layer, of the outputs that show part of `box` (desktop
  // coordinates). Asked on every step of every ladybug: the caller's
  // vector is reused rather than a new one made.
  virtual void ParentsShowing(ScreenRect box, bool topmost,
                              std::vector<ParentOnOutput>& parents) = 0;
  // The parent's state changed: it is committed before the loop next waits.
  virtual void ParentChanged(wl_surface* parent) = 0;
  virtual InputRegionCache& InputRegions() = 0;
  virtual LastingFrameBuffers& LastingFrames() = 0;
  virtual bool InputWatched() const = 0;
  // The ladybug came or goes: it hears when the outputs change.
  virtual void AddWindow(WaylandLadybugWindow& window) = 0;
  virtual void RemoveWindow(WaylandLadybugWindow& window) = 0;
  // One of the ladybug's surfaces came or goes: pointer events on it reach
  // the ladybug.
  virtual void AddSurface(wl_surface* surface, WaylandLadybugWindow& window) = 0;
  virtual void RemoveSurface(wl_surface* surface) = 0;

 protected:
  ~LadybugSurfaceParent() = default;
};

}  // namespace dotwander
