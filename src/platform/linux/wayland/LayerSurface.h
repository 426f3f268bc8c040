// A layer-shell surface on one output that shows nothing itself:
// the parent of ladybug subsurfaces, a probe whose configured size tells the
// output's or the work area's size, or the input watch's surface. It maps
// itself with a transparent pixel once configured (or a transparent buffer
// of the configured size where it must take input there).
#pragma once

#include <cstdint>
#include <functional>

#include "platform.h"
#include "wayland/WaylandGlobals.h"

namespace dotwander {

class LayerSurface {
 public:
  static constexpr std::uint32_t kAllEdges =
      ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
      ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
  struct Setup {
    wl_output* output = nullptr;
    std::uint32_t layer = ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM;
    std::uint32_t anchor = 0;
    std::int32_t exclusiveZone = -1;
    PixelSize size;  // 0: as configured
    // The distance from the output's left and top edges, where anchored to
    // them; the surface's origin on the output.
    ScreenPoint margin;
    std::uint32_t keyboard = ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
    // Whether the surface takes pointer input over all of it (else nowhere).
    bool takesPointer = false;
    // Whether a transparent buffer of the configured size is shown instead
    // of the pixel.
    bool coverConfiguredSize = false;
    const char* role = "dotwander";
  };
  // `onClosed` hears that the compositor took the surface away.
  LayerSurface(const WaylandGlobals& globals, const Setup& setup, std::function<void()> onClosed);
  ~LayerSurface();
  LayerSurface(const LayerSurface&) = delete;
  LayerSurface& operator=(const LayerSurface&) = delete;

  wl_surface* Surface() const { return surface_; }
  bool Configured() const { return configured_; }
  PixelSize ConfiguredSize() const { return configuredSize_; }
  // Whether a buffer went with a commit: the compositor shows it from then.
  bool Mapped() const { return mappedSize_.width > 0; }
  ScreenPoint Origin() const { return setup_.margin; }
  void Commit() { wl_surface_commit(surface_); }

 private:
  static void OnConfigure(void* data, zwlr_layer_surface_v1* layerSurface, std::uint32_t serial,
                          std::uint32_t width, std::uint32_t height);
  static void OnClosed(void* data, zwlr_layer_surface_v1* layerSurface);
  void Map();

  const WaylandGlobals& globals_;
  Setup setup_;
  std::function<void()> onClosed_;
  wl_surface* surface_ = nullptr;
  zwlr_layer_surface_v1* layerSurface_ = nullptr;
  wl_buffer* ownBuffer_ = nullptr;  // of the configured size
  bool configured_ = false;
  PixelSize configuredSize_;
  PixelSize mappedSize_;
};

}  // namespace dotwander
