// What a Wayland ladybug needs from its owner: the compositor's globals,
// the layer surface its subsurface hangs from, the commits of that parent
// (once per wake-up of the loop), the shared input regions, and whether
// run mode's input watch takes the pointer from the ladybugs right now.
#pragma once

#include <wayland-client.h>

#include "wayland/InputRegionCache.h"
#include "wayland/WaylandGlobals.h"

namespace dotwander {

class WaylandLadybugWindow;

class LadybugSurfaceParent {
 public:
  virtual const WaylandGlobals& Globals() const = 0;
  // The parent surface of the ladybugs on the overlay (always on top) or
  // the bottom layer.
  virtual wl_surface* ParentSurface(bool topmost) = 0;
  // The parent's state changed: it is committed before the loop next waits.
  virtual void ParentChanged(wl_surface* parent) = 0;
  virtual InputRegionCache& InputRegions() = 0;
  virtual bool InputWatched() const = 0;
  // The ladybug's surface came or goes: pointer events on it reach it.
  virtual void Add(WaylandLadybugWindow& window) = 0;
  virtual void Remove(WaylandLadybugWindow& window) = 0;

 protected:
  ~LadybugSurfaceParent() = default;
};

}  // namespace dotwander
