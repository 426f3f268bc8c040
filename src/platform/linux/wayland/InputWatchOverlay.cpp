/*
 * Keeps the watch's surfaces and swaps one set for another in two steps: a new set waits in
 * nextWatch_ while watch_ goes on hearing, and a later Reshape puts it in place. Show must come
 * before FindStart, which waits on the surfaces in watch_ and records the square in startSquare_.
 * Reshape then narrows or widens by that square, the pointer's place and pointerLost_. While
 * startSquare_ is empty, Reshape starts no new set.
 */
#include "wayland/InputWatchOverlay.h"

#include <algorithm>
#include <cstdio>

#include "wayland/WaylandDebug.h"

namespace dotwander {
namespace {

// How long the start waits for the compositor to report the pointer.
constexpr int kPointerTimeoutMs = 1000;

}  // namespace

InputWatchOverlay::InputWatchOverlay(WaylandConnection& connection, WaylandInput* input,
                                     Outputs outputs, MakeLayerSurface makeLayerSurface)
    : connection_(connection),
      input_(input),
      outputs_(std::move(outputs)),
      makeLayerSurface_(std::move(makeLayerSurface)) {}

const InputWatchOverlay::WatchSurface* InputWatchOverlay::Find(wl_surface* surface) const {
  // Surfaces of both sets exist during a swap, so an event may name one from either; the null
  // entry stands for no coming set.
  for (const WatchSet* set : {&watch_, nextWatch_ ? &*nextWatch_ : nullptr}) {
    if (!set) continue;
    for (const WatchSurface& watch : set->surfaces) {
      if (watch.surface->Surface() == surface) return &watch;
    }
  }
  return nullptr;
}

std::optional<ScreenPoint> InputWatchOverlay::OriginOf(wl_surface* surface) const {
  if (const WatchSurface* watch = Find(surface)) return watch->desktopOrigin;
  return std::nullopt;
}

InputWatchOverlay::WatchSet InputWatchOverlay::MakeWatchSet(bool square) {
  // Above everything: every pointer move over a surface comes to the
  // program, and with the keyboard to one of them every key.
  LayerSurface::Setup setup;
  setup.layer = ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
  // Anchored to all edges with size 0, the surface gets its size from the compositor; the
  // exclusive zone of -1 stretches it under panels too instead of stopping at their edges.
  setup.anchor = LayerSurface::kAllEdges;
  setup.exclusiveZone = -1;
  setup.takesPointer = true;
  setup.coverConfiguredSize = true;
  setup.role = "dotwander-input-watch";
  WatchSet set;
  set.square = square;
  if (square) {
    // A square needs startSquare_ to be set, which Reshape checks before it asks for one.
    setup.output = startSquare_->output.output;
    setup.anchor = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT;
    setup.margin = startSquare_->area.origin;
    setup.size = startSquare_->area.size;
    setup.keyboard = ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE;
    const ScreenPoint origin = startSquare_->output.desktopOrigin;
    // The margin counts from the output's corner, the stored origin from the desktop's: a margin
    // of 100,200 on an output at 1920,0 gives 2020,200.
    set.surfaces.push_back(
        {makeLayerSurface_(setup), {origin.x + setup.margin.x, origin.y + setup.margin.y}});
  } else {
    std::vector<Output> outputs = outputs_();
    // The keyboard goes to the primary's surface (to the first when there
    // is no primary): exclusive on more than one, it would pass between
    // them.
    std::stable_partition(outputs.begin(), outputs.end(),
                          [](const Output& output) { return output.primary; });
    for (const Output& output : outputs) {
      setup.output = output.output;
      setup.keyboard = set.surfaces.empty() ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                                            : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE;
      set.surfaces.push_back({makeLayerSurface_(setup), output.desktopOrigin});
    }
  }
  if (WaylandDebugging()) {
    std::fprintf(stderr, "dotwander: wayland input watch over %s (%zu surfaces)\n",
                 square ? "the square around the start" : "every output", set.surfaces.size());
  }
  return set;
}

bool InputWatchOverlay::PointerOnWatch(const WatchSet& set) const {
  // False without an input, and false for a set without surfaces.
  return input_ &&
         std::any_of(set.surfaces.begin(), set.surfaces.end(), [&](const WatchSurface& watch) {
           return input_->PointerOn(watch.surface->Surface());
         });
}

void InputWatchOverlay::Forget(const WatchSet& set) {
  if (!input_) return;
  // The surfaces' handles are read here, so this must run before the set is cleared or replaced.
  for (const WatchSurface& watch : set.surfaces) input_->Forget(watch.surface->Surface());
}

void InputWatchOverlay::Reshape() {
  if (!shown_ || !input_) return;
  if (nextWatch_) {
    // Each call either finishes a pending swap or starts one, never both. A coming set without
    // surfaces, as when there are no outputs, counts as mapped and is taken at once.
    const bool shown =
        std::all_of(nextWatch_->surfaces.begin(), nextWatch_->surfaces.end(),
                    [](const WatchSurface& watch) { return watch.surface->Mapped(); });
    if (!shown) return;
    // The assignment below destroys the old surfaces, so the input has to drop them first.
    Forget(watch_);
    watch_ = std::move(*nextWatch_);
    nextWatch_.reset();
    return;
  }
  if (!startSquare_) return;
  if (watch_.square) {
    // Beyond the square, or taken away by the compositor (sway does so to
    // hide a pointer left idle): hear where the pointer is next over
    // every output.
    if (pointerLost_) nextWatch_ = MakeWatchSet(false);
  } else if (PointerOnWatch(watch_) && input_->Pointer()) {
    const ScreenPoint origin = startSquare_->output.desktopOrigin;
    const ScreenPoint pointer = *input_->Pointer();
    // The area is relative to its output, so the desktop position is shifted before the test.
    // While the pointer is outside the square, every output stays covered.
    if (Contains(startSquare_->area, {pointer.x - origin.x, pointer.y - origin.y})) {
      nextWatch_ = MakeWatchSet(true);
    }
  }
}

void InputWatchOverlay::Show() {
  shown_ = true;
  // Goes straight into watch_ rather than nextWatch_, since FindStart looks only at watch_.
  watch_ = MakeWatchSet(false);
}

void InputWatchOverlay::Remove() {
  Forget(watch_);
  if (nextWatch_) Forget(*nextWatch_);
  nextWatch_.reset();
  watch_ = {};
  // Dropped along with the surfaces, so that the next Show begins without a start from the run
  // before.
  startSquare_.reset();
  pointerLost_ = false;
  shown_ = false;
}

void InputWatchOverlay::OutputsChanged() {
  if (!shown_) return;
  if (startSquare_) {
    // The square stays only while its output stays where it was.
    const std::vector<Output> outputs = outputs_();
    const Output& was = startSquare_->output;
    const bool stays = std::any_of(outputs.begin(), outputs.end(), [&](const Output& output) {
      return output.output == was.output && output.desktopOrigin == was.desktopOrigin &&
             output.size == was.size;
    });
    if (!stays) startSquare_.reset();
  }
  if (nextWatch_) Forget(*nextWatch_);
  // The present set, even a square, keeps hearing until this one is mapped. If startSquare_
  // survived, Reshape can narrow again afterwards once the pointer is inside it.
  nextWatch_ = MakeWatchSet(false);
}

void InputWatchOverlay::FindStart() {
  const bool entered = connection_.RoundTripUntil(
      [&] {
        const bool configured =
            std::all_of(watch_.surfaces.begin(), watch_.surfaces.end(),
                        [](const WatchSurface& watch) { return watch.surface->Configured(); });
        // Without a pointer device there is no report to wait for, so configured surfaces are
        // enough; the wait then succeeds with no pointer on the watch, which is why the test below
        // asks again.
        return configured && (!input_ || !input_->HasPointer() || PointerOnWatch(watch_));
      },
      kPointerTimeoutMs);
  // Without a report the pointer may be anywhere: every output stays
  // covered.
  if (entered && PointerOnWatch(watch_) && input_->Pointer()) {
    const ScreenPoint pointer = *input_->Pointer();
    for (const Output& output : outputs_()) {
      // A pointer at 2000,50 on an output at 1920,0 is at 80,50 locally; with a reach of 32 the
      // square starts at 48,18 and measures 65 by 65 on an output large enough.
      const ScreenPoint local{pointer.x - output.desktopOrigin.x,
                              pointer.y - output.desktopOrigin.y};
      if (Contains({{0, 0}, output.size}, local)) {
        startSquare_ = StartSquare{output, InputWatchSquare(local, output.size)};
        break;
      }
    }
  }
  if (WaylandDebugging()) {
    // The -1,-1 only marks an unknown position in the message.
    const ScreenPoint at = input_ && input_->Pointer() ? *input_->Pointer() : ScreenPoint{-1, -1};
    std::fprintf(stderr,
                 "dotwander: wayland input watch on: pointer device %d, entered %d at %d,%d, "
                 "keyboard focus %d\n",
                 input_ && input_->HasPointer(), entered, at.x, at.y,
                 input_ && input_->KeyboardFocused());
  }
}

}  // namespace dotwander
