// One output of the compositor as the program uses it: where the compositor
// places it (xdg-output), its size and work area from two probes (layer
// surfaces the compositor configures with the whole output and with what
// the panels leave), its scale, and the parent surfaces of the ladybugs
// shown on it. When the compositor closes any of the program's surfaces on
// the output (it does when the output goes away), the output is lost: the
// owner then takes everything off it.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string>

#include "wayland/LayerSurface.h"
#include "wayland/OutputLayout.h"
#include "wayland/WaylandGlobals.h"

namespace dotwander {

class WaylandOutput {
 public:
  // What the compositor reports is read when asked for (Place), so the
  // owner compares it with what it saw before.
  WaylandOutput(const WaylandGlobals& globals, wl_output* output, std::uint32_t globalName,
                int announced);
  ~WaylandOutput();
  WaylandOutput(const WaylandOutput&) = delete;
  WaylandOutput& operator=(const WaylandOutput&) = delete;

  wl_output* Output() const { return output_; }
  std::uint32_t GlobalName() const { return globalName_; }
  // Whether everything needed to show ladybugs on it has been reported.
  bool Ready() const;
  bool Lost() const { return lost_; }
  // Whether the compositor said the output's fractional scale, or has none
  // to say.
  bool ScaleKnown() const { return !fractionalScale_ || preferredScale_ > 0; }
  void MarkLost();
  OutputPlace Place() const;
  // The compositor's name for it ("HEADLESS-1", "DP-2"), once said.
  const std::string& Name() const { return name_; }

  // The parent of the ladybugs on the overlay (always on top) or on the
  // bottom layer, made when first asked for.
  wl_surface* Parent(bool topmost);
  bool IsParent(wl_surface* surface) const;
  // A layer surface on this output whose closing loses the output.
  std::unique_ptr<LayerSurface> MakeLayerSurface(LayerSurface::Setup setup);

 private:
  static void OnGeometry(void* data, wl_output* output, std::int32_t x, std::int32_t y,
                         std::int32_t physicalWidth, std::int32_t physicalHeight,
                         std::int32_t subpixel, const char* make, const char* model,
                         std::int32_t transform);
  static void OnMode(void* data, wl_output* output, std::uint32_t flags, std::int32_t width,
                     std::int32_t height, std::int32_t refresh);
  static void OnDone(void* data, wl_output* output);
  static void OnScale(void* data, wl_output* output, std::int32_t factor);
  static void OnOutputName(void* data, wl_output* output, const char* name);
  static void OnOutputDescription(void* data, wl_output* output, const char* description);
  static void OnPreferredScale(void* data, wp_fractional_scale_v1* fractionalScale,
                               std::uint32_t scale);
  static void OnLogicalPosition(void* data, zxdg_output_v1* xdgOutput, std::int32_t x,
                                std::int32_t y);
  static void OnLogicalSize(void* data, zxdg_output_v1* xdgOutput, std::int32_t width,
                            std::int32_t height);
  static void OnXdgDone(void* data, zxdg_output_v1* xdgOutput);
  static void OnName(void* data, zxdg_output_v1* xdgOutput, const char* name);
  static void OnDescription(void* data, zxdg_output_v1* xdgOutput, const char* description);

  const WaylandGlobals& globals_;
  wl_output* output_;
  std::uint32_t globalName_;
  int announced_;
  zxdg_output_v1* xdgOutput_ = nullptr;
  bool lost_ = false;
  std::string name_;
  // Without xdg-output the output stands at the layout's origin.
  bool positionKnown_;
  ScreenPoint layoutPosition_;
  int scale_ = 1;  // wl_output's, a whole number
  // The compositor's preferred scale for surfaces on the output, in 120ths,
  // where it says (a fractional scale such as 1.5).
  std::uint32_t preferredScale_ = 0;
  wp_fractional_scale_v1* fractionalScale_ = nullptr;
  std::unique_ptr<LayerSurface> screenProbe_;
  std::unique_ptr<LayerSurface> workAreaProbe_;
  std::unique_ptr<LayerSurface> parents_[2];  // bottom, overlay
};

}  // namespace dotwander
