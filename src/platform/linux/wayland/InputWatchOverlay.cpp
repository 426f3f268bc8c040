#include "wayland/InputWatchOverlay.h"

#include <cstdio>

#include "wayland/WaylandDebug.h"

namespace dotwander {
namespace {

// How long the start waits for the compositor to report the pointer.
constexpr int kPointerTimeoutMs = 1000;

}  // namespace

InputWatchOverlay::InputWatchOverlay(WaylandConnection& connection, WaylandInput* input,
                                     MakeLayerSurface makeLayerSurface)
    : connection_(connection), input_(input), makeLayerSurface_(std::move(makeLayerSurface)) {}

const LayerSurface* InputWatchOverlay::WatchSurfaceOf(wl_surface* surface) const {
  for (const WatchSurface* watch : {&watch_, &nextWatch_}) {
    if (watch->surface && surface == watch->surface->Surface()) return watch->surface.get();
  }
  return nullptr;
}

InputWatchOverlay::WatchSurface InputWatchOverlay::MakeWatchSurface(bool square) {
  // Above everything, with the keyboard to itself: every key comes to the
  // program, and every pointer move over the surface.
  LayerSurface::Setup setup;
  setup.layer = ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
  setup.anchor = LayerSurface::kAllEdges;
  setup.exclusiveZone = -1;
  setup.keyboard = ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE;
  setup.takesPointer = true;
  setup.coverConfiguredSize = true;
  setup.role = "dotwander-input-watch";
  if (square) {
    setup.anchor = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT;
    setup.margin = watchSquare_->origin;
    setup.size = watchSquare_->size;
  }
  if (WaylandDebugging()) {
    std::fprintf(stderr, "dotwander: wayland input watch over %s\n",
                 square ? "the square around the start" : "the output");
  }
  return {makeLayerSurface_(setup), square};
}

void InputWatchOverlay::Reshape() {
  if (!watch_.surface || !watchSquare_ || !input_) return;
  if (nextWatch_.surface) {
    // The replacement takes over once shown, so that the keyboard and the
    // pointer never pass to another program in between.
    if (!nextWatch_.surface->Mapped()) return;
    input_->Forget(watch_.surface->Surface());
    watch_ = std::move(nextWatch_);
    return;
  }
  if (watch_.square) {
    // Beyond the square, or taken away by the compositor (sway does so to
    // hide a pointer left idle): hear where the pointer is next over the
    // whole output.
    if (pointerLost_) nextWatch_ = MakeWatchSurface(false);
  } else if (input_->PointerOn(watch_.surface->Surface()) && input_->Pointer() &&
             Contains(*watchSquare_, *input_->Pointer())) {
    nextWatch_ = MakeWatchSurface(true);
  }
}

void InputWatchOverlay::Show() { watch_ = MakeWatchSurface(false); }

void InputWatchOverlay::Remove() {
  for (const WatchSurface* watch : {&watch_, &nextWatch_}) {
    if (watch->surface && input_) input_->Forget(watch->surface->Surface());
  }
  nextWatch_ = {};
  watch_ = {};
  watchSquare_.reset();
  pointerLost_ = false;
}

void InputWatchOverlay::FindStart(PixelSize output) {
  wl_surface* watch = watch_.surface->Surface();
  const bool entered = connection_.RoundTripUntil(
      [&] {
        return watch_.surface->Configured() &&
               (!input_ || !input_->HasPointer() || input_->PointerOn(watch));
      },
      kPointerTimeoutMs);
  // Without a report the pointer may be anywhere: the whole output stays.
  if (entered && input_ && input_->PointerOn(watch) && input_->Pointer()) {
    watchSquare_ = InputWatchSquare(*input_->Pointer(), output);
  }
  if (WaylandDebugging()) {
    const ScreenPoint at = input_ && input_->Pointer() ? *input_->Pointer() : ScreenPoint{-1, -1};
    std::fprintf(stderr,
                 "dotwander: wayland input watch on: configured %d, pointer device %d, "
                 "entered %d at %d,%d, keyboard focus %d\n",
                 watch_.surface->Configured(), input_ && input_->HasPointer(), entered, at.x, at.y,
                 input_ && input_->KeyboardFocused());
  }
}

}  // namespace dotwander
