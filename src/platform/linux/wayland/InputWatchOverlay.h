// Run mode's input watch on Wayland: a layer surface above everything that
// has the keyboard to itself and hears the pointer. It covers the whole
// output until the compositor reports where the pointer starts, then only
// the square around the start (InputWatchArea), and the whole output again
// when the pointer is lost to another program. A reshaped surface replaces
// the one before only once the compositor shows it.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform.h"
#include "wayland/InputWatchArea.h"
#include "wayland/LayerSurface.h"
#include "wayland/WaylandConnection.h"
#include "wayland/WaylandInput.h"

namespace dotwander {

class InputWatchOverlay {
 public:
  using MakeLayerSurface =
      std::function<std::unique_ptr<LayerSurface>(const LayerSurface::Setup& setup)>;
  // `input` is null on a seat-less compositor.
  InputWatchOverlay(WaylandConnection& connection, WaylandInput* input,
                    MakeLayerSurface makeLayerSurface);

  bool Shown() const { return watch_.surface != nullptr; }
  // Over the whole output, for now.
  void Show();
  void Remove();
  // Waits a while for the compositor to report the pointer on the shown
  // overlay: where it is then is run mode's start, around which the
  // overlay narrows.
  void FindStart(PixelSize output);
  // Narrows the overlay to the square around the start, or widens it to
  // the output again when the pointer is lost; before the loop waits.
  void Reshape();

  // The pointer moved over a surface of the program, or left one.
  void PointerMovedOverProgram() { pointerLost_ = false; }
  void PointerLeftProgram() { pointerLost_ = true; }

  // The overlay's layer surface (current or coming) that `surface` is.
  const LayerSurface* WatchSurfaceOf(wl_surface* surface) const;

 private:
  struct WatchSurface {
    std::unique_ptr<LayerSurface> surface;
    bool square = false;  // else over the whole output
  };
  WatchSurface MakeWatchSurface(bool square);

  WaylandConnection& connection_;
  WaylandInput* input_;
  MakeLayerSurface makeLayerSurface_;
  // The overlay, and the surface replacing it once shown.
  WatchSurface watch_;
  WatchSurface nextWatch_;
  // Around the place the compositor reported when the watch began.
  std::optional<OutputArea> watchSquare_;
  // The pointer left a surface of the program and entered none since.
  bool pointerLost_ = false;
};

}  // namespace dotwander
