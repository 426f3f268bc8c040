#include "wayland/WaylandBackend.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <cstdio>

#include "wayland/WaylandDebug.h"
#include "wayland/WaylandLadybugWindow.h"

namespace dotwander {
namespace {

// The versions of the globals this code was written against.
constexpr std::uint32_t kCompositorVersion = 4;
constexpr std::uint32_t kSeatVersion = 5;
constexpr std::uint32_t kLayerShellVersion = 4;

// How long start-up waits for the compositor to configure the probes.
constexpr int kConfigureTimeoutMs = 3000;

}  // namespace

WaylandBackend::WaylandBackend(std::unique_ptr<WaylandConnection> connection,
                               std::function<void(const std::string&)> onFatal)
    : connection_(std::move(connection)) {
  WaylandConnection& c = *connection_;
  c.ReportFailuresTo(std::move(onFatal));
  globals_.display = c.Display();
  globals_.compositor =
      static_cast<wl_compositor*>(c.Bind(wl_compositor_interface, kCompositorVersion));
  globals_.subcompositor = static_cast<wl_subcompositor*>(c.Bind(wl_subcompositor_interface, 1));
  globals_.shm = static_cast<wl_shm*>(c.Bind(wl_shm_interface, 1));
  globals_.layerShell =
      static_cast<zwlr_layer_shell_v1*>(c.Bind(zwlr_layer_shell_v1_interface, kLayerShellVersion));
  globals_.seat = static_cast<wl_seat*>(c.Bind(wl_seat_interface, kSeatVersion));
  globals_.output = static_cast<wl_output*>(c.Bind(wl_output_interface, 1));
  if (!globals_.compositor || !globals_.subcompositor || !globals_.shm || !globals_.layerShell ||
      !globals_.output) {
    c.Fail("The Wayland compositor lacks wl_compositor, wl_subcompositor, wl_shm or an output");
  }
  globals_.transparentPixel = CreateTransparentPixel(globals_.shm);
  if (!globals_.transparentPixel) c.Fail("Cannot make shared memory for the Wayland surfaces");
  inputRegions_ = std::make_unique<InputRegionCache>(globals_.compositor);

  if (!globals_.seat) {
    inputWatchFailure_ = "The Wayland compositor offers no seat: keys and the pointer are unseen";
  }
  WaylandInput::Callbacks callbacks;
  callbacks.originOf = [this](wl_surface* surface) { return OriginOf(surface); };
  callbacks.movedOver = [this](wl_surface* surface) {
    inputWatch_->PointerMovedOverProgram();
    if (WaylandLadybugWindow* window = LadybugAt(surface)) window->PointerMovedOver();
  };
  callbacks.left = [this](wl_surface* surface) {
    if (OriginOf(surface)) inputWatch_->PointerLeftProgram();
  };
  callbacks.doubleClicked = [this](wl_surface* surface) {
    if (WaylandLadybugWindow* window = LadybugAt(surface)) window->DoubleClicked();
  };
  callbacks.doubleClickMilliseconds =
      static_cast<std::uint32_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  if (globals_.seat) input_ = std::make_unique<WaylandInput>(globals_.seat, std::move(callbacks));
  inputWatch_ = std::make_unique<InputWatchOverlay>(
      c, input_.get(),
      [this](const LayerSurface::Setup& setup) { return MakeLayerSurface(setup); });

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
  if (!c.RoundTripUntil(
          [this] { return screenProbe_->Configured() && workAreaProbe_->Configured(); },
          kConfigureTimeoutMs)) {
    c.Fail("The Wayland compositor did not configure the ladybugs' surfaces in time");
  }
  if (WaylandDebugging()) {
    std::fprintf(stderr, "dotwander: wayland output %dx%d, work area %dx%d\n", ScreenSize().width,
                 ScreenSize().height, WorkAreaSize().width, WorkAreaSize().height);
  }

  c.WatchFromEventLoop([this] {
    inputWatch_->Reshape();
    CommitChangedParents();
  });
}

WaylandBackend::~WaylandBackend() {
  connection_->StopWatching();
  inputWatch_.reset();
  for (auto& parent : parents_) parent.reset();
  screenProbe_.reset();
  workAreaProbe_.reset();
  inputRegions_.reset();
  input_.reset();
  if (globals_.transparentPixel) wl_buffer_destroy(globals_.transparentPixel);
  wl_display_flush(globals_.display);
}

std::unique_ptr<LayerSurface> WaylandBackend::MakeLayerSurface(const LayerSurface::Setup& setup) {
  return std::make_unique<LayerSurface>(globals_, setup, [this, role = setup.role] {
    connection_->Fail(std::string("The Wayland compositor closed the program's surface \"") + role +
                      "\" (was its output removed?)");
  });
}

void WaylandBackend::CommitChangedParents() {
  for (wl_surface* parent : changedParents_) wl_surface_commit(parent);
  changedParents_.clear();
}

wl_surface* WaylandBackend::ParentSurface(bool topmost) {
  std::unique_ptr<LayerSurface>& parent = parents_[topmost ? 1 : 0];
  if (!parent) {
    // A one-pixel surface in the output's top-left corner, ignoring panels:
    // the ladybugs' subsurface positions are output coordinates. Small, so
    // that the compositor has no large surface to paint.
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

void WaylandBackend::Add(WaylandLadybugWindow& window) { windows_[window.Surface()] = &window; }

void WaylandBackend::Remove(WaylandLadybugWindow& window) { windows_.erase(window.Surface()); }

WaylandLadybugWindow* WaylandBackend::LadybugAt(wl_surface* surface) const {
  if (WaylandLadybugWindow* window = WindowOf(surface)) return window;
  // The watch's surface covers the ladybugs: the pointer over one of them
  // still reaches it, as it would without the watch.
  if (!inputWatch_->WatchSurfaceOf(surface) || !input_->Pointer()) return nullptr;
  for (const auto& [ladybugSurface, ladybug] : windows_) {
    if (ladybug->Shows(*input_->Pointer())) return ladybug;
  }
  return nullptr;
}

WaylandLadybugWindow* WaylandBackend::WindowOf(wl_surface* surface) const {
  const auto found = windows_.find(surface);
  return found == windows_.end() ? nullptr : found->second;
}

std::optional<ScreenPoint> WaylandBackend::OriginOf(wl_surface* surface) const {
  if (const LayerSurface* watch = inputWatch_->WatchSurfaceOf(surface)) return watch->Origin();
  if (const WaylandLadybugWindow* window = WindowOf(surface)) return window->Position();
  return std::nullopt;
}

std::unique_ptr<LadybugWindow> WaylandBackend::CreateLadybugWindow(const std::string& /*name*/,
                                                                   LadybugWindowEvents& events) {
  return std::make_unique<WaylandLadybugWindow>(*this, events);
}

ScreenPoint WaylandBackend::CursorPosition() {
  const std::optional<ScreenPoint> reported = input_ ? input_->Pointer() : std::nullopt;
  if (!reported) {
    // Nothing reported yet: the output's centre, until a report comes.
    if (!answeredWithoutPointer_) {
      const PixelSize screen = ScreenSize();
      answeredWithoutPointer_ = ScreenPoint{screen.width / 2, screen.height / 2};
    }
    return *answeredWithoutPointer_;
  }
  if (answeredWithoutPointer_ && !lastPointer_) {
    pointerOffset_ = {answeredWithoutPointer_->x - reported->x,
                      answeredWithoutPointer_->y - reported->y};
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
  }
  for (auto& [surface, window] : windows_) window->InputWatchChanged();
  CommitChangedParents();
  if (!on) {
    connection_->Send();
    return;
  }
  // Run mode's start position is the one the compositor reports when the
  // overlay appears under the pointer.
  inputWatch_->FindStart(ScreenSize());
}

}  // namespace dotwander
