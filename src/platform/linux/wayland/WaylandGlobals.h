// The compositor's global objects the Wayland platform uses, bound once on
// its own connection, and the one transparent pixel every mapped-but-empty
// surface shows.
#pragma once

#include <wayland-client.h>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace dotwander {

struct WaylandGlobals {
  wl_display* display = nullptr;
  wl_compositor* compositor = nullptr;
  wl_subcompositor* subcompositor = nullptr;
  wl_shm* shm = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  wl_seat* seat = nullptr;  // optional: no input without it
  // optional: without it the outputs' places are unknown, and only the
  // first output announced is used
  zxdg_output_manager_v1* outputManager = nullptr;
  // optional: the outputs' fractional scales, where the compositor has them
  wp_fractional_scale_manager_v1* fractionalScaleManager = nullptr;
  // optional: with the fractional scales, a picture drawn at an output's
  // own scale is shown pixel for pixel (a surface's size apart from its
  // buffer's)
  wp_viewporter* viewporter = nullptr;
  wl_buffer* transparentPixel = nullptr;
};

}  // namespace dotwander
