#include "wayland/WaylandOutput.h"

namespace dotwander {

WaylandOutput::WaylandOutput(const WaylandGlobals& globals, wl_output* output,
                             std::uint32_t globalName, int announced)
    : globals_(globals),
      output_(output),
      globalName_(globalName),
      announced_(announced),
      positionKnown_(globals.outputManager == nullptr) {
  static constexpr wl_output_listener kOutputListener{
      &WaylandOutput::OnGeometry,   &WaylandOutput::OnMode,
      &WaylandOutput::OnDone,       &WaylandOutput::OnScale,
      &WaylandOutput::OnOutputName, &WaylandOutput::OnOutputDescription};
  wl_output_add_listener(output_, &kOutputListener, this);
  if (globals.outputManager) {
    static constexpr zxdg_output_v1_listener kXdgListener{
        &WaylandOutput::OnLogicalPosition, &WaylandOutput::OnLogicalSize, &WaylandOutput::OnXdgDone,
        &WaylandOutput::OnName, &WaylandOutput::OnDescription};
    xdgOutput_ = zxdg_output_manager_v1_get_xdg_output(globals.outputManager, output_);
    zxdg_output_v1_add_listener(xdgOutput_, &kXdgListener, this);
  }

  // Anchored to every edge, a layer surface is configured with the whole
  // output when it ignores the panels (exclusive zone -1) and with what
  // they leave when it avoids them (0). Both stay mapped, transparent and
  // out of the pointer's way on the background layer, so that they are
  // configured anew when panels come or go.
  LayerSurface::Setup probe;
  probe.layer = ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND;
  probe.anchor = LayerSurface::kAllEdges;
  probe.exclusiveZone = -1;
  probe.role = "dotwander-output";
  screenProbe_ = MakeLayerSurface(probe);
  probe.exclusiveZone = 0;
  probe.role = "dotwander-work-area";
  workAreaProbe_ = MakeLayerSurface(probe);
  if (globals.fractionalScaleManager) {
    // The probe covers the output and nothing else: its preferred scale is
    // the output's.
    static constexpr wp_fractional_scale_v1_listener kScaleListener{
        &WaylandOutput::OnPreferredScale};
    fractionalScale_ = wp_fractional_scale_manager_v1_get_fractional_scale(
        globals.fractionalScaleManager, screenProbe_->Surface());
    wp_fractional_scale_v1_add_listener(fractionalScale_, &kScaleListener, this);
  }
}

WaylandOutput::~WaylandOutput() {
  if (fractionalScale_) wp_fractional_scale_v1_destroy(fractionalScale_);
  for (auto& parent : parents_) parent.reset();
  screenProbe_.reset();
  workAreaProbe_.reset();
  if (xdgOutput_) zxdg_output_v1_destroy(xdgOutput_);
  if (wl_output_get_version(output_) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output_);
  } else {
    wl_output_destroy(output_);
  }
}

std::unique_ptr<LayerSurface> WaylandOutput::MakeLayerSurface(LayerSurface::Setup setup) {
  setup.output = output_;
  return std::make_unique<LayerSurface>(globals_, setup, [this] { MarkLost(); });
}

void WaylandOutput::MarkLost() { lost_ = true; }

bool WaylandOutput::Ready() const {
  return !lost_ && positionKnown_ && screenProbe_->Configured() && workAreaProbe_->Configured();
}

OutputPlace WaylandOutput::Place() const {
  OutputPlace place;
  place.layoutPosition = layoutPosition_;
  place.size = screenProbe_->ConfiguredSize();
  place.workArea = workAreaProbe_->ConfiguredSize();
  place.scale = preferredScale_ > 0 ? preferredScale_ / 120.0 : scale_;
  place.announced = announced_;
  return place;
}

wl_surface* WaylandOutput::Parent(bool topmost) {
  std::unique_ptr<LayerSurface>& parent = parents_[topmost ? 1 : 0];
  if (!parent) {
    // A one-pixel surface in the output's top-left corner, ignoring
    // panels: the ladybugs' subsurface positions are output coordinates.
    // Small, so that the compositor has no large surface to paint.
    LayerSurface::Setup setup;
    setup.layer = topmost ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM;
    setup.anchor = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT;
    setup.exclusiveZone = -1;
    setup.size = {1, 1};
    setup.role = topmost ? "dotwander-ladybugs-overlay" : "dotwander-ladybugs-bottom";
    parent = MakeLayerSurface(setup);
  }
  return parent->Surface();
}

bool WaylandOutput::IsParent(wl_surface* surface) const {
  for (const auto& parent : parents_) {
    if (parent && parent->Surface() == surface) return true;
  }
  return false;
}

void WaylandOutput::OnGeometry(void* /*data*/, wl_output* /*output*/, std::int32_t /*x*/,
                               std::int32_t /*y*/, std::int32_t /*physicalWidth*/,
                               std::int32_t /*physicalHeight*/, std::int32_t /*subpixel*/,
                               const char* /*make*/, const char* /*model*/,
                               std::int32_t /*transform*/) {}

void WaylandOutput::OnMode(void* /*data*/, wl_output* /*output*/, std::uint32_t /*flags*/,
                           std::int32_t /*width*/, std::int32_t /*height*/,
                           std::int32_t /*refresh*/) {}

void WaylandOutput::OnDone(void* /*data*/, wl_output* /*output*/) {}

void WaylandOutput::OnScale(void* data, wl_output* /*output*/, std::int32_t factor) {
  static_cast<WaylandOutput*>(data)->scale_ = factor > 0 ? factor : 1;
}

void WaylandOutput::OnOutputName(void* data, wl_output* /*output*/, const char* name) {
  static_cast<WaylandOutput*>(data)->name_ = name ? name : "";
}

void WaylandOutput::OnOutputDescription(void* /*data*/, wl_output* /*output*/,
                                        const char* /*description*/) {}

void WaylandOutput::OnPreferredScale(void* data, wp_fractional_scale_v1* /*fractionalScale*/,
                                     std::uint32_t scale) {
  auto& self = *static_cast<WaylandOutput*>(data);
  // KWin says 1 for a surface not yet shown, and the output's scale only
  // once the probe is mapped there.
  if (self.screenProbe_->Mapped()) self.preferredScale_ = scale;
}

void WaylandOutput::OnLogicalPosition(void* data, zxdg_output_v1* /*xdgOutput*/, std::int32_t x,
                                      std::int32_t y) {
  auto& self = *static_cast<WaylandOutput*>(data);
  self.layoutPosition_ = {x, y};
  self.positionKnown_ = true;
}

void WaylandOutput::OnLogicalSize(void* /*data*/, zxdg_output_v1* /*xdgOutput*/,
                                  std::int32_t /*width*/, std::int32_t /*height*/) {}

void WaylandOutput::OnXdgDone(void* /*data*/, zxdg_output_v1* /*xdgOutput*/) {}

void WaylandOutput::OnName(void* data, zxdg_output_v1* /*xdgOutput*/, const char* name) {
  static_cast<WaylandOutput*>(data)->name_ = name ? name : "";
}

void WaylandOutput::OnDescription(void* /*data*/, zxdg_output_v1* /*xdgOutput*/,
                                  const char* /*description*/) {}

}  // namespace dotwander
