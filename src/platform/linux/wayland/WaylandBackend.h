// The native Wayland display backend: ladybugs as subsurfaces of a layer
// surface on one output, the output's and the work area's size from layer
// surfaces the compositor configures, and the input watch as an overlay that
// takes the keyboard and the pointer while run mode lasts. It speaks
// on a wl_display connection of its own, watched from Qt's event loop: what
// the compositor sent is dispatched when the socket is readable, and before
// the loop waits the parents that changed are committed and everything is
// flushed, so each wake-up of the loop reaches the compositor as one update.
#pragma once

#include <QMetaObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "display/AlphaRegion.h"
#include "display/DisplayBackend.h"
#include "wayland/InputWatchArea.h"
#include "wayland/LayerSurface.h"
#include "wayland/WaylandConnection.h"
#include "wayland/WaylandGlobals.h"
#include "wayland/WaylandInput.h"

namespace dotwander {

class WaylandLadybugWindow;

class WaylandBackend final : public DisplayBackend {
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
  void Flush() override;

  // --- for the ladybug windows ---
  const WaylandGlobals& Globals() const { return globals_; }
  // The parent surface of the ladybugs on the overlay (always on top) or
  // the bottom layer, made when first asked for.
  wl_surface* ParentSurface(bool topmost);
  // The parent's state changed: it is committed before the loop next waits.
  void ParentChanged(wl_surface* parent) { changedParents_.insert(parent); }
  bool Watching() const { return watch_.surface != nullptr; }
  wl_region* EmptyRegion() const { return emptyRegion_; }
  // A region of the mask's rectangles, kept for the next ladybug that
  // shows the same outline (regions are copied when set).
  wl_region* RegionOf(const AlphaMask& mask);
  void Add(WaylandLadybugWindow& window);
  void Remove(WaylandLadybugWindow& window);

 private:
  void Fail(const std::string& reason);
  void CheckConnection();
  void Readable();
  // Sends what is buffered; when the socket is full, the rest goes once it
  // can take more.
  void Send();
  void BeforeWait();
  void CommitChangedParents();
  // Round trips until `done` holds or the time is up; false on time-out.
  bool WaitFor(const std::function<bool()>& done, int milliseconds);
  std::optional<ScreenPoint> OriginOf(wl_surface* surface) const;
  WaylandLadybugWindow* WindowOf(wl_surface* surface) const;
  // The ladybug the pointer is on when it is on `surface`: the ladybug's
  // own, or the input watch's over the ladybug's drawn pixels.
  WaylandLadybugWindow* LadybugAt(wl_surface* surface) const;
  std::unique_ptr<LayerSurface> MakeLayerSurface(const LayerSurface::Setup& setup);
  struct WatchSurface {
    std::unique_ptr<LayerSurface> surface;
    bool square = false;  // else over the whole output
  };
  WatchSurface MakeWatchSurface(bool square);
  // The input watch's layer surface (current or coming) that `surface` is.
  const LayerSurface* WatchSurfaceOf(wl_surface* surface) const;
  // Narrows the watch to the square around the pointer's start, or widens
  // it to the output again when the pointer is lost to the program.
  void ReshapeWatch();

  std::unique_ptr<WaylandConnection> connection_;
  std::function<void(const std::string&)> onFatal_;
  bool failed_ = false;
  WaylandGlobals globals_;
  std::optional<std::string> inputWatchFailure_;
  std::unique_ptr<WaylandInput> input_;
  std::unique_ptr<LayerSurface> screenProbe_;
  std::unique_ptr<LayerSurface> workAreaProbe_;
  std::unique_ptr<LayerSurface> parents_[2];  // bottom, overlay
  // Run mode's input watch, and the surface replacing it once shown.
  WatchSurface watch_;
  WatchSurface nextWatch_;
  // Around the place the compositor reported when the watch began.
  std::optional<OutputArea> watchSquare_;
  // The pointer left a surface of the program and entered none since.
  bool pointerLost_ = false;
  std::set<wl_surface*> changedParents_;
  std::unordered_map<wl_surface*, WaylandLadybugWindow*> windows_;
  wl_region* emptyRegion_ = nullptr;
  struct CachedRegion {
    AlphaMask mask;
    wl_region* region;
  };
  std::unordered_map<std::size_t, std::vector<CachedRegion>> regions_;
  std::size_t regionCount_ = 0;
  std::vector<xcb_rectangle_t> rectangles_;
  std::optional<ScreenPoint> lastPointer_;
  // Set when the input watch began before the compositor had reported the
  // pointer (the seat had no pointer yet): the first report then counts as
  // the place answered meanwhile, so only later moves count.
  std::optional<ScreenPoint> answeredWithoutPointer_;
  ScreenPoint pointerOffset_;
  std::unique_ptr<QSocketNotifier> readNotifier_;
  std::unique_ptr<QSocketNotifier> writeNotifier_;
  QMetaObject::Connection aboutToBlock_;
};

}  // namespace dotwander
