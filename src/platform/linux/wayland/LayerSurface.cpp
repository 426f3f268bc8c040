/*
 * Creates a layer surface and maps it when the compositor answers. The constructor sends the setup
 * in a commit without a buffer; the configure event that follows is acknowledged, its size is
 * stored, and Map attaches a buffer and commits. Later configure events take the same path, so a
 * covering surface follows a changed size.
 */
#include "wayland/LayerSurface.h"

#include "wayland/ShmBuffer.h"

namespace dotwander {
namespace {

// A transparent buffer of the size. Not a transparent pixel stretched by a
// viewport: a pixman compositor scales such a pixel into every part of the
// output it repaints, which cost sway more than all the ladybugs together.
wl_buffer* TransparentBuffer(wl_shm* shm, PixelSize size) {
  // A new file reads as zeros: transparent without writing a byte.
  return CreateShmBuffer(shm, "dotwander-input", size, WL_SHM_FORMAT_ARGB8888);
}

}  // namespace

LayerSurface::LayerSurface(const WaylandGlobals& globals, const Setup& setup,
                           std::function<void()> onClosed)
    : globals_(globals), setup_(setup), onClosed_(std::move(onClosed)) {
  // Static because libwayland keeps the pointer to the listener rather than a copy.
  static constexpr zwlr_layer_surface_v1_listener kListener{&LayerSurface::OnConfigure,
                                                            &LayerSurface::OnClosed};
  surface_ = wl_compositor_create_surface(globals.compositor);
  if (!setup.takesPointer) {
    // A surface takes input everywhere by default; an empty region turns that off. The region's
    // contents are copied by the request, so it can be destroyed at once.
    wl_region* nowhere = wl_compositor_create_region(globals.compositor);
    wl_surface_set_input_region(surface_, nowhere);
    wl_region_destroy(nowhere);
  }
  layerSurface_ = zwlr_layer_shell_v1_get_layer_surface(globals.layerShell, surface_, setup.output,
                                                        setup.layer, setup.role);
  zwlr_layer_surface_v1_add_listener(layerSurface_, &kListener, this);
  zwlr_layer_surface_v1_set_anchor(layerSurface_, setup.anchor);
  zwlr_layer_surface_v1_set_exclusive_zone(layerSurface_, setup.exclusiveZone);
  // The order is top, right, bottom, left.
  zwlr_layer_surface_v1_set_margin(layerSurface_, setup.margin.y, 0, 0, setup.margin.x);
  zwlr_layer_surface_v1_set_size(layerSurface_, static_cast<std::uint32_t>(setup.size.width),
                                 static_cast<std::uint32_t>(setup.size.height));
  zwlr_layer_surface_v1_set_keyboard_interactivity(layerSurface_, setup.keyboard);
  // Layer-shell forbids attaching a buffer before the first configure event, so this commit
  // carries only the state and asks for that event.
  wl_surface_commit(surface_);
}

LayerSurface::~LayerSurface() {
  zwlr_layer_surface_v1_destroy(layerSurface_);
  wl_surface_destroy(surface_);
  if (ownBuffer_) wl_buffer_destroy(ownBuffer_);
}

void LayerSurface::OnConfigure(void* data, zwlr_layer_surface_v1* layerSurface,
                               std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
  auto& self = *static_cast<LayerSurface*>(data);
  // The acknowledgement has to come before the commit in Map, which is what applies it.
  zwlr_layer_surface_v1_ack_configure(layerSurface, serial);
  self.configured_ = true;
  self.configuredSize_ = {static_cast<int>(width), static_cast<int>(height)};
  self.Map();
}

void LayerSurface::OnClosed(void* data, zwlr_layer_surface_v1* /*layerSurface*/) {
  auto& self = *static_cast<LayerSurface*>(data);
  if (self.onClosed_) self.onClosed_();
}

void LayerSurface::Map() {
  const PixelSize size = configuredSize_;
  if (!setup_.coverConfiguredSize) {
    // A width of 0 means nothing is attached yet. The shared pixel is attached once, whatever size
    // is configured later.
    if (mappedSize_.width == 0) {
      wl_surface_attach(surface_, globals_.transparentPixel, 0, 0);
      mappedSize_ = {1, 1};
    }
  } else if (size != mappedSize_ && size.width > 0 && size.height > 0) {
    if (ownBuffer_) wl_buffer_destroy(ownBuffer_);
    ownBuffer_ = TransparentBuffer(globals_.shm, size);
    wl_surface_attach(surface_, ownBuffer_, 0, 0);
    wl_surface_damage(surface_, 0, 0, size.width, size.height);
    mappedSize_ = size;
  }
  // Commits even when no buffer was attached, so that the acknowledged configure takes effect.
  wl_surface_commit(surface_);
}

}  // namespace dotwander
