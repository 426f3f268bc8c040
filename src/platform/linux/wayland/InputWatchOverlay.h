// Run mode's input watch on Wayland: layer surfaces above everything that
// hear the pointer, one of which has the keyboard to itself. They cover
// every output until the compositor reports where the pointer starts, then
// only the square around the start (InputWatchArea) on the start's output,
// and every output again when the pointer is lost to another program or the
// outputs change. A reshaped set of surfaces replaces the one before only
// once the compositor shows all of it, so that the keyboard and the pointer
// never pass to another program in between.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform.h"
#include "wayland/InputWatchArea.h"
#include "wayland/LayerSurface.h"
#include "wayland/WaylandConnection.h"
#include "wayland/WaylandInput.h"

namespace dotwander {

class InputWatchOverlay {
 public:
  struct Output {
    wl_output* output = nullptr;
    ScreenPoint desktopOrigin;  // its top-left corner on the desktop
    PixelSize size;
    bool primary = false;
  };
  // The outputs to watch now.
  using Outputs = std::function<std::vector<Output>()>;
  // A layer surface on the output the setup names.
  using MakeLayerSurface =
      std::function<std::unique_ptr<LayerSurface>(const LayerSurface::Setup& setup)>;
  // `input` is null on a seat-less compositor.
  InputWatchOverlay(WaylandConnection& connection, WaylandInput* input, Outputs outputs,
                    MakeLayerSurface makeLayerSurface);

  bool Shown() const { return shown_; }
  // Over every output, for now.
  void Show();
  void Remove();
  // Waits a while for the compositor to report the pointer on the shown
  // overlay: where it is then is run mode's start, around which the
  // overlay narrows.
  void FindStart();
  // Narrows the overlay to the square around the start, or widens it to
  // every output again when the pointer is lost; before the loop waits.
  void Reshape();
  // Outputs came, went or moved: every output is covered anew.
  void OutputsChanged();

  // The pointer moved over a surface of the program, or left one.
  void PointerMovedOverProgram() { pointerLost_ = false; }
  void PointerLeftProgram() { pointerLost_ = true; }

  // Whether `surface` is one of the overlay's surfaces (current or coming).
  bool IsWatchSurface(wl_surface* surface) const { return Find(surface) != nullptr; }
  // Where the watch surface's top-left corner lies on the desktop.
  std::optional<ScreenPoint> OriginOf(wl_surface* surface) const;

 private:
  struct WatchSurface {
    std::unique_ptr<LayerSurface> surface;
    ScreenPoint desktopOrigin;
  };
  struct WatchSet {
    std::vector<WatchSurface> surfaces;
    bool square = false;  // else over every output
  };
  // The square around the start, on the output the start was on.
  struct StartSquare {
    Output output;
    OutputArea area;  // on the output
  };
  WatchSet MakeWatchSet(bool square);
  const WatchSurface* Find(wl_surface* surface) const;
  bool PointerOnWatch(const WatchSet& set) const;
  void Forget(const WatchSet& set);

  WaylandConnection& connection_;
  WaylandInput* input_;
  Outputs outputs_;
  MakeLayerSurface makeLayerSurface_;
  bool shown_ = false;
  // The overlay, and the set replacing it once shown.
  WatchSet watch_;
  std::optional<WatchSet> nextWatch_;
  std::optional<StartSquare> startSquare_;
  // The pointer left a surface of the program and entered none since.
  bool pointerLost_ = false;
};

}  // namespace dotwander
