// The compositor's global objects the Wayland platform uses, bound once on
// its own connection, and the one transparent pixel every mapped-but-empty
// surface shows.
#pragma once

#include <wayland-client.h>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace dotwander {

struct WaylandGlobals {
  wl_display* display = nullptr;
  wl_compositor* compositor = nullptr;
  wl_subcompositor* subcompositor = nullptr;
  wl_shm* shm = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  wl_seat* seat = nullptr;  // optional: no input without it
  // The output the ladybugs live on: the first one the compositor announced.
  wl_output* output = nullptr;
  wl_buffer* transparentPixel = nullptr;
};

}  // namespace dotwander
