// The native Wayland display backend: ladybugs as subsurfaces of layer
// surfaces, one pair of parents (overlay and bottom layer) on each output
// that shows ladybugs; the outputs' places from xdg-output and their sizes
// and work areas from layer surfaces the compositor configures; run mode's
// input watch as an overlay that takes the keyboard and the pointer while
// it lasts. It speaks on a wl_display connection of its own, which is
// watched from Qt's event loop; before the loop waits the parents that
// changed are committed, so each wake-up of the loop reaches the
// compositor as one update. Outputs plugged in or unplugged are taken in
// there too, and the program hears of the change from the loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "display/DisplayBackend.h"
#include "wayland/InputRegionCache.h"
#include "wayland/InputWatchOverlay.h"
#include "wayland/LadybugSurfaceParent.h"
#include "wayland/LastingFrameBuffers.h"
#include "wayland/WaylandConnection.h"
#include "wayland/WaylandGlobals.h"
#include "wayland/WaylandInput.h"
#include "wayland/WaylandOutput.h"

namespace dotwander {

class WaylandBackend final : public DisplayBackend, public LadybugSurfaceParent {
 public:
  // Takes over the connection; needs the Qt application to exist. `onFatal`
  // hears why the compositor can no longer be used (it must end the
  // program); it may be called from any call into the backend.
  // `monitorsChanged` hears, from the event loop, that outputs came, went,
  // moved or changed size.
  WaylandBackend(std::unique_ptr<WaylandConnection> connection,
                 std::function<void(const std::string&)> onFatal,
                 std::function<void()> monitorsChanged);
  ~WaylandBackend() override;

  std::optional<std::string> InputWatchFailure() const override { return inputWatchFailure_; }
  std::unique_ptr<LadybugWindow> CreateLadybugWindow(const std::string& name,
                                                     LadybugWindowEvents& events) override;
  PixelSize ScreenSize() override;
  PixelSize WorkAreaSize() override;
  Monitors DesktopMonitors() override { return monitors_; }
  // A picture at an output's fractional scale goes into a buffer of that
  // many pixels shown through a viewport of the ladybug's desktop size, so
  // both are needed.
  bool ShowsFractionalScales() const override {
    return globals_.fractionalScaleManager && globals_.viewporter;
  }
  ScreenPoint CursorPosition() override;
  // Where the user works when the pointer is over no surface of this
  // connection (a client hears of the pointer only over its own): the name
  // of the output showing the window in use (empty when none is shown), and
  // whether the pointer is on that window.
  struct OutputInUse {
    std::string name;
    bool pointerOnWindow = false;
  };
  void SetOutputInUse(std::function<OutputInUse()> outputInUse) {
    outputInUse_ = std::move(outputInUse);
  }
  KeySnapshot TakeKeySnapshot() override {
    return input_ ? input_->TakeKeySnapshot() : KeySnapshot();
  }
  void WatchInput(bool on) override;
  void Flush() override { connection_->FlushBeforeExit(); }

  const WaylandGlobals& Globals() const override { return globals_; }
  void ParentsShowing(ScreenRect box, bool topmost, std::vector<ParentOnOutput>& parents) override;
  void ParentChanged(wl_surface* parent) override { changedParents_.insert(parent); }
  InputRegionCache& InputRegions() override { return *inputRegions_; }
  LastingFrameBuffers& LastingFrames() override { return *lastingFrames_; }
  bool InputWatched() const override { return inputWatch_->Shown(); }
  void AddWindow(WaylandLadybugWindow& window) override { allWindows_.insert(&window); }
  void RemoveWindow(WaylandLadybugWindow& window) override { allWindows_.erase(&window); }
  void AddSurface(wl_surface* surface, WaylandLadybugWindow& window) override;
  void RemoveSurface(wl_surface* surface) override;

 private:
  void AddOutput(const WaylandConnection::Global& global);
  void OutputRemoved(std::uint32_t globalName);
  // Takes in what the compositor reported of its outputs since the last
  // look: lost outputs are dropped (no ladybug left on them), and when the
  // desktop changed the ladybugs' pieces, the input watch and the program
  // follow.
  void SettleOutputs();
  // The outputs ladybugs can be shown on, with their places, in the order
  // announced.
  struct UsableOutputs {
    std::vector<WaylandOutput*> outputs;
    std::vector<OutputPlace> places;
  };
  UsableOutputs Usable() const;
  std::vector<InputWatchOverlay::Output> WatchedOutputs() const;
  std::unique_ptr<LayerSurface> MakeWatchSurface(const LayerSurface::Setup& setup);
  void CommitChangedParents();
  std::optional<ScreenPoint> OriginOf(wl_surface* surface) const;
  WaylandLadybugWindow* WindowOf(wl_surface* surface) const;
  // The ladybug the pointer is on when it is on `surface`: the ladybug's
  // own, or the input watch's over the ladybug's drawn pixels.
  WaylandLadybugWindow* LadybugAt(wl_surface* surface) const;

  std::unique_ptr<WaylandConnection> connection_;
  std::function<void()> monitorsChanged_;
  std::function<OutputInUse()> outputInUse_;
  WaylandGlobals globals_;
  std::optional<std::string> inputWatchFailure_;
  std::unique_ptr<WaylandInput> input_;
  std::unique_ptr<InputRegionCache> inputRegions_;
  std::unique_ptr<LastingFrameBuffers> lastingFrames_;
  std::vector<std::unique_ptr<WaylandOutput>> outputs_;  // in the order announced
  int outputsAnnounced_ = 0;
  // The layout position at the desktop's 0,0: the primary's at start.
  ScreenPoint desktopOrigin_;
  Monitors monitors_;
  std::unique_ptr<InputWatchOverlay> inputWatch_;
  std::set<wl_surface*> changedParents_;
  std::set<WaylandLadybugWindow*> allWindows_;
  // Every surface of a ladybug, with its ladybug.
  std::unordered_map<wl_surface*, WaylandLadybugWindow*> windows_;
  std::optional<ScreenPoint> lastPointer_;
  // Set when the input watch began before the compositor had reported the
  // pointer (the seat had no pointer yet): the first report then counts as
  // the place answered meanwhile, so only later moves count.
  std::optional<ScreenPoint> answeredWithoutPointer_;
  // The pointer's last reported place when its output went: the
  // compositor moves it onto an output left, and that move is not the
  // user's, so the next report counts as where the pointer was.
  std::optional<ScreenPoint> pointerOnOutputGone_;
  ScreenPoint pointerOffset_;
};

}  // namespace dotwander
