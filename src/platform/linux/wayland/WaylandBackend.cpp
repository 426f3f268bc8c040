/*
 * Connects the program's ladybug windows to the compositor's outputs, surfaces and input. The
 * constructor binds the globals, waits for the outputs to be configured and fixes the desktop's
 * origin; from then on the work is done in the callback that runs before Qt's loop waits. Wayland
 * events mostly just leave marks, such as a lost output or a changed parent, and that callback
 * settles them in order: outputs, input watch, then commits. Positions handed out are desktop
 * coordinates, measured from desktopOrigin_, with a correction on the pointer when a jump was not
 * the user's.
 */
#include "wayland/WaylandBackend.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "wayland/WaylandDebug.h"
#include "wayland/WaylandLadybugWindow.h"

namespace dotwander {
namespace {

// The versions of the globals this code was written against.
constexpr std::uint32_t kCompositorVersion = 4;
constexpr std::uint32_t kSeatVersion = 5;
constexpr std::uint32_t kLayerShellVersion = 4;
constexpr std::uint32_t kOutputVersion = 3;
constexpr std::uint32_t kOutputManagerVersion = 2;

// How long start-up waits for the compositor to report the outputs.
constexpr int kConfigureTimeoutMs = 3000;
// Running out of this time is no failure: start-up goes on with the scales known so far.
constexpr int kFractionalScaleTimeoutMs = 500;

}  // namespace

WaylandBackend::WaylandBackend(std::unique_ptr<WaylandConnection> connection,
                               std::function<void(const std::string&)> onFatal,
                               std::function<void()> monitorsChanged)
    : connection_(std::move(connection)), monitorsChanged_(std::move(monitorsChanged)) {
  WaylandConnection& c = *connection_;
  // Comes before the binds, so that each Fail below has a handler to tell.
  c.ReportFailuresTo(std::move(onFatal));
  globals_.display = c.Display();
  globals_.compositor =
      static_cast<wl_compositor*>(c.Bind(wl_compositor_interface, kCompositorVersion));
  globals_.subcompositor = static_cast<wl_subcompositor*>(c.Bind(wl_subcompositor_interface, 1));
  globals_.shm = static_cast<wl_shm*>(c.Bind(wl_shm_interface, 1));
  globals_.layerShell =
      static_cast<zwlr_layer_shell_v1*>(c.Bind(zwlr_layer_shell_v1_interface, kLayerShellVersion));
  globals_.seat = static_cast<wl_seat*>(c.Bind(wl_seat_interface, kSeatVersion));
  globals_.outputManager = static_cast<zxdg_output_manager_v1*>(
      c.Bind(zxdg_output_manager_v1_interface, kOutputManagerVersion));
  globals_.fractionalScaleManager = static_cast<wp_fractional_scale_manager_v1*>(
      c.Bind(wp_fractional_scale_manager_v1_interface, 1));
  globals_.viewporter = static_cast<wp_viewporter*>(c.Bind(wp_viewporter_interface, 1));
  // Bind gives null for a global that is not offered. Those tested here are indispensable; the
  // seat, output manager, fractional scales and viewporter may be missing, and later code tests
  // for them.
  const std::vector<WaylandConnection::Global> outputs = c.GlobalsOf(wl_output_interface.name);
  if (!globals_.compositor || !globals_.subcompositor || !globals_.shm || !globals_.layerShell ||
      outputs.empty()) {
    c.Fail("The Wayland compositor lacks wl_compositor, wl_subcompositor, wl_shm or an output");
  }
  globals_.transparentPixel = CreateTransparentPixel(globals_.shm);
  if (!globals_.transparentPixel) c.Fail("Cannot make shared memory for the Wayland surfaces");
  inputRegions_ = std::make_unique<InputRegionCache>(globals_.compositor);
  lastingFrames_ = std::make_unique<LastingFrameBuffers>(globals_.shm);

  if (!globals_.seat) {
    inputWatchFailure_ = "The Wayland compositor offers no seat: keys and the pointer are unseen";
  }
  // These callbacks use inputWatch_, which is made after input_ because it takes a pointer to it.
  // No input event may therefore be dispatched until both exist; the round trips further down are
  // the place for that.
  WaylandInput::Callbacks callbacks;
  callbacks.originOf = [this](wl_surface* surface) { return OriginOf(surface); };
  callbacks.movedOver = [this](wl_surface* surface) {
    inputWatch_->PointerMovedOverProgram();
    if (WaylandLadybugWindow* window = LadybugAt(surface)) window->PointerMovedOver();
  };
  callbacks.left = [this](wl_surface* surface) {
    // The watch is told only about surfaces with a known origin, which are its own and the
    // ladybugs'.
    if (OriginOf(surface)) inputWatch_->PointerLeftProgram();
  };
  callbacks.doubleClicked = [this](wl_surface* surface) {
    if (WaylandLadybugWindow* window = LadybugAt(surface)) window->DoubleClicked();
  };
  callbacks.doubleClickMilliseconds =
      static_cast<std::uint32_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  if (globals_.seat) input_ = std::make_unique<WaylandInput>(globals_.seat, std::move(callbacks));
  inputWatch_ = std::make_unique<InputWatchOverlay>(
      c, input_.get(), [this] { return WatchedOutputs(); },
      [this](const LayerSurface::Setup& setup) { return MakeWatchSurface(setup); });

  // Without xdg-output the outputs' places are unknown: the first one
  // announced is the desktop.
  for (const auto& output : outputs) {
    // With an output manager each output is added; without one, the second and later outputs are
    // passed over as long as one is held.
    if (globals_.outputManager || outputs_.empty()) AddOutput(output);
  }
  c.WatchGlobals(
      [this](const WaylandConnection::Global& global) {
        if (global.interface == wl_output_interface.name &&
            (globals_.outputManager || outputs_.empty())) {
          AddOutput(global);
        }
      },
      [this](std::uint32_t name) { OutputRemoved(name); });
  // A lost output counts as settled; otherwise one unplugged during start-up would hold the wait
  // for its full 3000 ms.
  const auto settled = [this] {
    return std::all_of(outputs_.begin(), outputs_.end(),
                       [](const auto& output) { return output->Ready() || output->Lost(); });
  };
  // The result is not needed: if time runs out, the outputs that are ready are used, and only
  // having none is fatal.
  c.RoundTripUntil(settled, kConfigureTimeoutMs);
  // A fractional scale comes a little after the probe is shown; one that
  // comes later still is taken in from the loop.
  c.RoundTripUntil(
      [this] {
        return std::all_of(outputs_.begin(), outputs_.end(),
                           [](const auto& output) { return output->ScaleKnown(); });
      },
      kFractionalScaleTimeoutMs);
  const std::vector<OutputPlace> places = Usable().places;
  if (places.empty()) {
    c.Fail("The Wayland compositor did not configure the ladybugs' surfaces in time");
  }
  // The check above makes `places` non-empty, which the dereference relies on. The origin is set
  // once and kept when outputs change, so ladybugs keep their coordinates even if the primary
  // goes. With the primary at layout position 1920,0, that point is the desktop's 0,0.
  desktopOrigin_ = places[*PrimaryOutput(places)].layoutPosition;
  monitors_ = MonitorsOf(places, desktopOrigin_);
  if (WaylandDebugging()) {
    for (const Monitor& monitor : monitors_) {
      std::fprintf(stderr,
                   "dotwander: wayland output %dx%d at %d,%d, work area %dx%d, scale %.3g%s\n",
                   monitor.area.width, monitor.area.height, monitor.area.x, monitor.area.y,
                   monitor.workArea.width, monitor.workArea.height, monitor.scale,
                   monitor.primary ? ", primary" : "");
    }
  }

  // The order matters: SettleOutputs takes the parents of lost outputs out of changedParents_, and
  // the commit comes last to include what the first two steps changed.
  c.WatchFromEventLoop([this] {
    SettleOutputs();
    inputWatch_->Reshape();
    CommitChangedParents();
  });
}

// Watching stops first, so the loop cannot call back into a half-destroyed backend. The input
// watch goes before the outputs and the input it was built with. connection_ is declared first
// among the members and so is destroyed last, which keeps the display valid for everything above;
// the flush sends the destroy requests before it disconnects.
WaylandBackend::~WaylandBackend() {
  connection_->StopWatching();
  inputWatch_.reset();
  outputs_.clear();
  inputRegions_.reset();
  lastingFrames_.reset();
  input_.reset();
  if (globals_.transparentPixel) wl_buffer_destroy(globals_.transparentPixel);
  wl_display_flush(globals_.display);
}

void WaylandBackend::AddOutput(const WaylandConnection::Global& global) {
  auto* output =
      static_cast<wl_output*>(connection_->BindGlobal(global, wl_output_interface, kOutputVersion));
  if (!output) return;
  // outputsAnnounced_ is not lowered when an output goes, so an output plugged in again gets a
  // fresh number.
  outputs_.push_back(
      std::make_unique<WaylandOutput>(globals_, output, global.name, outputsAnnounced_++));
}

void WaylandBackend::OutputRemoved(std::uint32_t globalName) {
  for (const auto& output : outputs_) {
    // Only a mark: ladybugs may still have surfaces on this output, so it lives until
    // SettleOutputs has moved them off.
    if (output->GlobalName() == globalName) output->MarkLost();
  }
}

// The two vectors run in parallel: places[i] belongs to outputs[i]. The pointers are borrowed from
// outputs_ and hold until an output is dropped there.
WaylandBackend::UsableOutputs WaylandBackend::Usable() const {
  UsableOutputs usable;
  for (const auto& output : outputs_) {
    if (!output->Ready()) continue;
    usable.outputs.push_back(output.get());
    usable.places.push_back(output->Place());
  }
  return usable;
}

void WaylandBackend::SettleOutputs() {
  std::vector<std::unique_ptr<WaylandOutput>> going;
  for (auto& output : outputs_) {
    // Moving out leaves a null behind, which the erase below removes. The outputs stay alive in
    // `going` while the rest of this method still needs their surfaces.
    if (output->Lost()) going.push_back(std::move(output));
  }
  std::erase(outputs_, nullptr);
  const std::vector<OutputPlace> places = Usable().places;
  // With no output left the desktop stays as it was, its ladybugs unseen,
  // until an output comes back.
  Monitors monitors = places.empty() ? monitors_ : MonitorsOf(places, desktopOrigin_);
  // This runs before each wait of the loop, so the usual case of no change has to end here. A lost
  // output goes on even if the monitors are equal, since it must still be torn down.
  if (going.empty() && monitors == monitors_) return;
  if (WaylandDebugging()) {
    std::fprintf(stderr, "dotwander: wayland outputs changed: %zu usable, %zu gone\n",
                 places.size(), going.size());
  }
  // Compared before the move below overwrites monitors_.
  const bool monitorsChanged = monitors != monitors_;
  monitors_ = std::move(monitors);
  // lastPointer_ is the place as reported, without pointerOffset_, so it can be compared with the
  // monitors' areas. If it was 2500,300 and only an output covering x from 0 to 1919 is left, no
  // area contains it and the place is remembered for CursorPosition.
  if (inputWatch_->Shown() && lastPointer_ &&
      std::none_of(monitors_.begin(), monitors_.end(),
                   [&](const Monitor& monitor) { return monitor.area.Contains(*lastPointer_); })) {
    pointerOnOutputGone_ = lastPointer_;
    if (WaylandDebugging()) {
      std::fprintf(stderr, "dotwander: wayland pointer at %d,%d was on an output gone\n",
                   lastPointer_->x, lastPointer_->y);
    }
  }
  // Every ladybug leaves the outputs that go before their surfaces do.
  for (WaylandLadybugWindow* window : allWindows_) window->OutputsChanged();
  inputWatch_->OutputsChanged();
  for (const auto& output : going) {
    // Moving the ladybugs may just have marked these parents as changed. They are dropped before
    // going.clear() destroys their outputs, or CommitChangedParents would commit a destroyed
    // surface.
    std::erase_if(changedParents_, [&](wl_surface* parent) { return output->IsParent(parent); });
  }
  going.clear();
  if (monitorsChanged && monitorsChanged_) {
    // Put off to a later turn of the loop, so that the program does not call back into the backend
    // in the middle of this update.
    QTimer::singleShot(0, QCoreApplication::instance(), monitorsChanged_);
  }
}

std::vector<InputWatchOverlay::Output> WaylandBackend::WatchedOutputs() const {
  std::vector<InputWatchOverlay::Output> watched;
  const auto [usable, places] = Usable();
  const std::optional<std::size_t> primary = PrimaryOutput(places);
  for (std::size_t i = 0; i < usable.size(); ++i) {
    // `primary` is an optional index: with no primary the comparison is false for each output.
    watched.push_back({usable[i]->Output(), DesktopOriginOf(places[i], desktopOrigin_),
                       places[i].size, primary == i});
  }
  return watched;
}

// An output of ours makes the surface itself; a setup that matches none gets a plain layer surface
// with no output object behind it.
std::unique_ptr<LayerSurface> WaylandBackend::MakeWatchSurface(const LayerSurface::Setup& setup) {
  for (const auto& output : outputs_) {
    if (output->Output() == setup.output) return output->MakeLayerSurface(setup);
  }
  return std::make_unique<LayerSurface>(globals_, setup, nullptr);
}

void WaylandBackend::CommitChangedParents() {
  // The set holds a parent once however many ladybugs changed it, so it gets one commit per round.
  for (wl_surface* parent : changedParents_) wl_surface_commit(parent);
  changedParents_.clear();
}

// A box lying across two outputs gets a parent on each, every one with its own desktop origin. The
// caller's vector is cleared first, so old entries do not survive and its storage can be reused.
void WaylandBackend::ParentsShowing(ScreenRect box, bool topmost,
                                    std::vector<ParentOnOutput>& parents) {
  parents.clear();
  for (const auto& output : outputs_) {
    if (!output->Ready()) continue;
    const OutputPlace place = output->Place();
    if (OutputShows(place, desktopOrigin_, box)) {
      parents.push_back({output->Parent(topmost), DesktopOriginOf(place, desktopOrigin_)});
    }
  }
}

void WaylandBackend::AddSurface(wl_surface* surface, WaylandLadybugWindow& window) {
  windows_[surface] = &window;
}

void WaylandBackend::RemoveSurface(wl_surface* surface) {
  windows_.erase(surface);
  if (input_) input_->Forget(surface);
}

// Reached only from the WaylandInput callbacks, so input_ exists here even though it is null
// without a seat.
WaylandLadybugWindow* WaylandBackend::LadybugAt(wl_surface* surface) const {
  if (WaylandLadybugWindow* window = WindowOf(surface)) return window;
  // The watch's surface covers the ladybugs: the pointer over one of them
  // still reaches it, as it would without the watch.
  if (!inputWatch_->IsWatchSurface(surface) || !input_->Pointer()) return nullptr;
  for (WaylandLadybugWindow* ladybug : allWindows_) {
    if (ladybug->Shows(*input_->Pointer())) return ladybug;
  }
  return nullptr;
}

WaylandLadybugWindow* WaylandBackend::WindowOf(wl_surface* surface) const {
  const auto found = windows_.find(surface);
  return found == windows_.end() ? nullptr : found->second;
}

std::optional<ScreenPoint> WaylandBackend::OriginOf(wl_surface* surface) const {
  // The watch is asked first; a surface belonging to neither the watch nor a ladybug has no
  // origin, which the callbacks take as not ours.
  if (const auto watch = inputWatch_->OriginOf(surface)) return watch;
  if (const WaylandLadybugWindow* window = WindowOf(surface)) return window->Position();
  return std::nullopt;
}

std::unique_ptr<LadybugWindow> WaylandBackend::CreateLadybugWindow(const std::string& /*name*/,
                                                                   LadybugWindowEvents& events) {
  return std::make_unique<WaylandLadybugWindow>(*this, events);
}

PixelSize WaylandBackend::ScreenSize() {
  for (const Monitor& monitor : monitors_) {
    if (monitor.primary) return {monitor.area.width, monitor.area.height};
  }
  return {};
}

PixelSize WaylandBackend::WorkAreaSize() {
  for (const Monitor& monitor : monitors_) {
    if (monitor.primary) return monitor.workArea;
  }
  return {};
}

// Answers from the best source there is: the output in use, then a centre guess, then the last
// report plus pointerOffset_. The offset hides jumps the user did not make, so callers see a
// continuous path.
ScreenPoint WaylandBackend::CursorPosition() {
  const std::optional<ScreenPoint> reported = input_ ? input_->Pointer() : std::nullopt;
  // Outside run mode the pointer over the dialog is over another
  // connection's surface: the output showing the dialog is where it is,
  // and the best guess while the pointer was never seen. Elsewhere the last
  // place seen stands (a ladybug the pointer just left stays still).
  if (!inputWatch_->Shown() && (!input_ || !input_->PointerSurface()) && outputInUse_) {
    const auto [name, pointerOnIt] = outputInUse_();
    // A pointer known to be on the program's window outranks an older report; otherwise the output
    // is used only when nothing was reported. If no usable output has that name, the code below
    // decides.
    if (pointerOnIt || !reported) {
      const auto [usable, places] = Usable();
      for (std::size_t i = 0; i < usable.size(); ++i) {
        if (name.empty() || usable[i]->Name() != name) continue;
        const OutputPlace& place = places[i];
        const ScreenPoint origin = DesktopOriginOf(place, desktopOrigin_);
        return {origin.x + place.size.width / 2, origin.y + place.size.height / 2};
      }
    }
  }
  if (!reported) {
    // Nothing reported yet: the primary's centre, until a report comes.
    if (!answeredWithoutPointer_) {
      const PixelSize screen = ScreenSize();
      answeredWithoutPointer_ = ScreenPoint{screen.width / 2, screen.height / 2};
    }
    return *answeredWithoutPointer_;
  }
  // Done once, at the first report, as lastPointer_ is set below. If 960,540 was answered and
  // 300,200 is reported, the offset becomes 660,340 and the answer stays 960,540; a later report
  // of 310,200 gives 970,540.
  if (answeredWithoutPointer_ && !lastPointer_) {
    pointerOffset_ = {answeredWithoutPointer_->x - reported->x,
                      answeredWithoutPointer_->y - reported->y};
  }
  // Until the report differs, the compositor has not yet moved the pointer. If it was at 2500,300
  // and now reads 1919,300, 581 is added to the x offset and the answer does not jump. Adding
  // keeps earlier corrections.
  if (pointerOnOutputGone_ && *reported != *pointerOnOutputGone_) {
    pointerOffset_.x += pointerOnOutputGone_->x - reported->x;
    pointerOffset_.y += pointerOnOutputGone_->y - reported->y;
    pointerOnOutputGone_.reset();
  }
  lastPointer_ = reported;
  return {reported->x + pointerOffset_.x, reported->y + pointerOffset_.y};
}

void WaylandBackend::WatchInput(bool on) {
  if (on == inputWatch_->Shown()) return;
  if (on) {
    inputWatch_->Show();
  } else {
    inputWatch_->Remove();
    // SettleOutputs sets this only while the watch is shown; left over, it would turn a later real
    // move into an offset.
    pointerOnOutputGone_.reset();
  }
  // Told after the overlay was shown or removed. The parents they change are committed here,
  // without waiting for the loop.
  for (WaylandLadybugWindow* window : allWindows_) window->InputWatchChanged();
  CommitChangedParents();
  if (!on) {
    connection_->Send();
    return;
  }
  // Run mode's start position is the one the compositor reports when the
  // overlay appears under the pointer.
  inputWatch_->FindStart();
}

}  // namespace dotwander
