// The native Wayland display backend: ladybugs as subsurfaces of a layer
// surface on one output, the output's and the work area's size from layer
// surfaces the compositor configures, and run mode's input watch as an
// overlay that takes the keyboard and the pointer while it lasts. It speaks
// on a wl_display connection of its own, which is watched from Qt's event
// loop; before the loop waits the parents that changed are committed, so
// each wake-up of the loop reaches the compositor as one update.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "display/DisplayBackend.h"
#include "wayland/InputRegionCache.h"
#include "wayland/InputWatchOverlay.h"
#include "wayland/LadybugSurfaceParent.h"
#include "wayland/LayerSurface.h"
#include "wayland/WaylandConnection.h"
#include "wayland/WaylandGlobals.h"
#include "wayland/WaylandInput.h"

namespace dotwander {

class WaylandBackend final : public DisplayBackend, public LadybugSurfaceParent {
 public:
  // Takes over the connection; needs the Qt application to exist. `onFatal`
  // hears why the compositor can no longer be used (it must end the
  // program); it may be called from any call into the backend.
  WaylandBackend(std::unique_ptr<WaylandConnection> connection,
                 std::function<void(const std::string&)> onFatal);
  ~WaylandBackend() override;

  std::optional<std::string> InputWatchFailure() const override { return inputWatchFailure_; }
  std::unique_ptr<LadybugWindow> CreateLadybugWindow(const std::string& name,
                                                     LadybugWindowEvents& events) override;
  PixelSize ScreenSize() override { return screenProbe_->ConfiguredSize(); }
  PixelSize WorkAreaSize() override { return workAreaProbe_->ConfiguredSize(); }
  ScreenPoint CursorPosition() override;
  KeySnapshot TakeKeySnapshot() override {
    return input_ ? input_->TakeKeySnapshot() : KeySnapshot();
  }
  void WatchInput(bool on) override;
  void Flush() override { connection_->FlushBeforeExit(); }

  const WaylandGlobals& Globals() const override { return globals_; }
  // Made when first asked for.
  wl_surface* ParentSurface(bool topmost) override;
  void ParentChanged(wl_surface* parent) override { changedParents_.insert(parent); }
  InputRegionCache& InputRegions() override { return *inputRegions_; }
  bool InputWatched() const override { return inputWatch_->Shown(); }
  void Add(WaylandLadybugWindow& window) override;
  void Remove(WaylandLadybugWindow& window) override;

 private:
  void CommitChangedParents();
  std::optional<ScreenPoint> OriginOf(wl_surface* surface) const;
  WaylandLadybugWindow* WindowOf(wl_surface* surface) const;
  // The ladybug the pointer is on when it is on `surface`: the ladybug's
  // own, or the input watch's over the ladybug's drawn pixels.
  WaylandLadybugWindow* LadybugAt(wl_surface* surface) const;
  // A layer surface whose loss ends the program.
  std::unique_ptr<LayerSurface> MakeLayerSurface(const LayerSurface::Setup& setup);

  std::unique_ptr<WaylandConnection> connection_;
  WaylandGlobals globals_;
  std::optional<std::string> inputWatchFailure_;
  std::unique_ptr<WaylandInput> input_;
  std::unique_ptr<InputRegionCache> inputRegions_;
  std::unique_ptr<LayerSurface> screenProbe_;
  std::unique_ptr<LayerSurface> workAreaProbe_;
  std::unique_ptr<LayerSurface> parents_[2];  // bottom, overlay
  std::unique_ptr<InputWatchOverlay> inputWatch_;
  std::set<wl_surface*> changedParents_;
  std::unordered_map<wl_surface*, WaylandLadybugWindow*> windows_;
  std::optional<ScreenPoint> lastPointer_;
  // Set when the input watch began before the compositor had reported the
  // pointer (the seat had no pointer yet): the first report then counts as
  // the place answered meanwhile, so only later moves count.
  std::optional<ScreenPoint> answeredWithoutPointer_;
  ScreenPoint pointerOffset_;
};

}  // namespace dotwander
