#include "wayland/WaylandBackend.h"

#include <poll.h>

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QStyleHints>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "wayland/WaylandLadybugWindow.h"

namespace dotwander {
namespace {

// The versions of the globals this code was written against.
constexpr std::uint32_t kCompositorVersion = 4;
constexpr std::uint32_t kSeatVersion = 5;
constexpr std::uint32_t kLayerShellVersion = 4;

constexpr std::uint32_t kAllEdges =
    ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;

// How long start-up and the input watch wait for the compositor's answers.
constexpr int kConfigureTimeoutMs = 3000;
constexpr int kPointerTimeoutMs = 1000;
// Outlines kept as regions; a sprite set has a few hundred.
constexpr std::size_t kMostRegions = 4096;

bool Debugging() {
  const char* value = std::getenv("DOTWANDER_WAYLAND_DEBUG");
  return value && *value && *value != '0';
}

}  // namespace

WaylandBackend::WaylandBackend(std::unique_ptr<WaylandConnection> connection,
                               std::function<void(const std::string&)> onFatal)
    : connection_(std::move(connection)), onFatal_(std::move(onFatal)) {
  const WaylandConnection& c = *connection_;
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
    Fail("The Wayland compositor lacks wl_compositor, wl_subcompositor, wl_shm or an output");
  }
  globals_.transparentPixel = CreateTransparentPixel(globals_.shm);
  if (!globals_.transparentPixel) Fail("Cannot make shared memory for the Wayland surfaces");
  emptyRegion_ = wl_compositor_create_region(globals_.compositor);

  if (!globals_.seat) {
    inputWatchFailure_ = "The Wayland compositor offers no seat: keys and the pointer are unseen";
  }
  WaylandInput::Callbacks callbacks;
  callbacks.originOf = [this](wl_surface* surface) { return OriginOf(surface); };
  callbacks.movedOver = [this](wl_surface* surface) {
    pointerLost_ = false;
    if (WaylandLadybugWindow* window = LadybugAt(surface)) window->PointerMovedOver();
  };
  callbacks.left = [this](wl_surface* surface) {
    if (OriginOf(surface)) pointerLost_ = true;
  };
  callbacks.doubleClicked = [this](wl_surface* surface) {
    if (WaylandLadybugWindow* window = LadybugAt(surface)) window->DoubleClicked();
  };
  callbacks.doubleClickMilliseconds =
      static_cast<std::uint32_t>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  if (globals_.seat) input_ = std::make_unique<WaylandInput>(globals_.seat, std::move(callbacks));

  // Anchored to every edge, a layer surface is configured with the whole
  // output when it ignores the panels (exclusive zone -1) and with what
  // they leave when it avoids them (0). Both stay mapped, transparent and
  // out of the pointer's way on the background layer, so that they are
  // configured anew when panels come or go.
  LayerSurface::Setup probe;
  probe.layer = ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND;
  probe.anchor = kAllEdges;
  probe.exclusiveZone = -1;
  probe.role = "dotwander-output";
  screenProbe_ = MakeLayerSurface(probe);
  probe.exclusiveZone = 0;
  probe.role = "dotwander-work-area";
  workAreaProbe_ = MakeLayerSurface(probe);
  if (!WaitFor([this] { return screenProbe_->Configured() && workAreaProbe_->Configured(); },
               kConfigureTimeoutMs)) {
    Fail("The Wayland compositor did not configure the ladybugs' surfaces in time");
  }
  if (Debugging()) {
    std::fprintf(stderr, "dotwander: wayland output %dx%d, work area %dx%d\n", ScreenSize().width,
                 ScreenSize().height, WorkAreaSize().width, WorkAreaSize().height);
  }

  const int fd = wl_display_get_fd(globals_.display);
  readNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, [this] { Readable(); });
  writeNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
  writeNotifier_->setEnabled(false);
  QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, [this] { Send(); });
  aboutToBlock_ =
      QObject::connect(QAbstractEventDispatcher::instance(),
                       &QAbstractEventDispatcher::aboutToBlock, [this] { BeforeWait(); });
  Send();
}

WaylandBackend::~WaylandBackend() {
  QObject::disconnect(aboutToBlock_);
  readNotifier_.reset();
  writeNotifier_.reset();
  nextWatch_ = {};
  watch_ = {};
  for (auto& parent : parents_) parent.reset();
  screenProbe_.reset();
  workAreaProbe_.reset();
  for (auto& [hash, regions] : regions_) {
    for (const CachedRegion& cached : regions) wl_region_destroy(cached.region);
  }
  if (emptyRegion_) wl_region_destroy(emptyRegion_);
  input_.reset();
  if (globals_.transparentPixel) wl_buffer_destroy(globals_.transparentPixel);
  wl_display_flush(globals_.display);
}

std::unique_ptr<LayerSurface> WaylandBackend::MakeLayerSurface(const LayerSurface::Setup& setup) {
  return std::make_unique<LayerSurface>(globals_, setup, [this, role = setup.role] {
    Fail(std::string("The Wayland compositor closed the program's surface \"") + role +
         "\" (was its output removed?)");
  });
}

void WaylandBackend::Fail(const std::string& reason) {
  // Ending the program flushes the backend, which must not fail again.
  if (failed_) std::_Exit(1);
  failed_ = true;
  onFatal_(reason);
  std::abort();  // onFatal_ ends the program; never go on without it
}

void WaylandBackend::CheckConnection() {
  if (const auto failure = connection_->Failure()) Fail(*failure);
}

void WaylandBackend::Readable() {
  // Never blocks: the socket may already have been read by a round trip.
  if (wl_display_prepare_read(globals_.display) == 0) {
    if (wl_display_read_events(globals_.display) < 0) CheckConnection();
  }
  if (wl_display_dispatch_pending(globals_.display) < 0) CheckConnection();
  CheckConnection();
}

void WaylandBackend::BeforeWait() {
  if (wl_display_dispatch_pending(globals_.display) < 0) CheckConnection();
  ReshapeWatch();
  CommitChangedParents();
  Send();
}

void WaylandBackend::CommitChangedParents() {
  for (wl_surface* parent : changedParents_) wl_surface_commit(parent);
  changedParents_.clear();
}

void WaylandBackend::Flush() {
  // The process ends next: whatever cannot be sent now is lost anyway.
  if (!failed_) wl_display_flush(globals_.display);
}

void WaylandBackend::Send() {
  if (wl_display_flush(globals_.display) >= 0) {
    if (writeNotifier_) writeNotifier_->setEnabled(false);
    return;
  }
  if (errno == EAGAIN) {
    // The socket is full: the rest goes when the compositor has read.
    if (writeNotifier_) writeNotifier_->setEnabled(true);
    return;
  }
  CheckConnection();
  Fail("The connection to the Wayland compositor was lost");
}

bool WaylandBackend::WaitFor(const std::function<bool()>& done, int milliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (wl_display_roundtrip(globals_.display) < 0) CheckConnection();
    CheckConnection();
    if (done()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    // Wait for the compositor to say something more, not in a busy loop.
    pollfd socket{wl_display_get_fd(globals_.display), POLLIN, 0};
    poll(&socket, 1, static_cast<int>(std::min<long long>(left, 20)));
  }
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

wl_region* WaylandBackend::RegionOf(const AlphaMask& mask) {
  std::vector<CachedRegion>& bucket = regions_[mask.Hash()];
  for (const CachedRegion& cached : bucket) {
    if (cached.mask == mask) return cached.region;
  }
  if (regionCount_ >= kMostRegions) {
    for (auto& [hash, regions] : regions_) {
      for (const CachedRegion& cached : regions) wl_region_destroy(cached.region);
      regions.clear();
    }
    regionCount_ = 0;
  }
  wl_region* region = wl_compositor_create_region(globals_.compositor);
  mask.ToRectangles(rectangles_);
  for (const xcb_rectangle_t& r : rectangles_) wl_region_add(region, r.x, r.y, r.width, r.height);
  regions_[mask.Hash()].push_back({mask, region});
  ++regionCount_;
  return region;
}

void WaylandBackend::Add(WaylandLadybugWindow& window) { windows_[window.Surface()] = &window; }

void WaylandBackend::Remove(WaylandLadybugWindow& window) { windows_.erase(window.Surface()); }

WaylandLadybugWindow* WaylandBackend::LadybugAt(wl_surface* surface) const {
  if (WaylandLadybugWindow* window = WindowOf(surface)) return window;
  // The watch's surface covers the ladybugs: the pointer over one of them
  // still reaches it, as it would without the watch.
  if (!WatchSurfaceOf(surface) || !input_->Pointer()) return nullptr;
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
  if (const LayerSurface* watch = WatchSurfaceOf(surface)) return watch->Origin();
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

const LayerSurface* WaylandBackend::WatchSurfaceOf(wl_surface* surface) const {
  for (const WatchSurface* watch : {&watch_, &nextWatch_}) {
    if (watch->surface && surface == watch->surface->Surface()) return watch->surface.get();
  }
  return nullptr;
}

WaylandBackend::WatchSurface WaylandBackend::MakeWatchSurface(bool square) {
  // Above everything, with the keyboard to itself: every key comes to the
  // program, and every pointer move over the surface.
  LayerSurface::Setup setup;
  setup.layer = ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY;
  setup.anchor = kAllEdges;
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
  if (Debugging()) {
    std::fprintf(stderr, "dotwander: wayland input watch over %s\n",
                 square ? "the square around the start" : "the output");
  }
  return {MakeLayerSurface(setup), square};
}

void WaylandBackend::ReshapeWatch() {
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

void WaylandBackend::WatchInput(bool on) {
  if (on == Watching()) return;
  if (on) {
    watch_ = MakeWatchSurface(false);
  } else {
    for (const WatchSurface* watch : {&watch_, &nextWatch_}) {
      if (watch->surface && input_) input_->Forget(watch->surface->Surface());
    }
    nextWatch_ = {};
    watch_ = {};
    watchSquare_.reset();
    pointerLost_ = false;
  }
  for (auto& [surface, window] : windows_) window->InputWatchChanged();
  CommitChangedParents();
  if (!on) {
    Send();
    return;
  }
  // Run mode's start position is the one the compositor reports when the
  // overlay appears under the pointer.
  wl_surface* watch = watch_.surface->Surface();
  const bool entered = WaitFor(
      [&] {
        return watch_.surface->Configured() &&
               (!input_ || !input_->HasPointer() || input_->PointerOn(watch));
      },
      kPointerTimeoutMs);
  // Without a report the pointer may be anywhere: the whole output stays.
  if (entered && input_ && input_->PointerOn(watch) && input_->Pointer()) {
    watchSquare_ = InputWatchSquare(*input_->Pointer(), ScreenSize());
  }
  if (Debugging()) {
    const ScreenPoint at = input_ && input_->Pointer() ? *input_->Pointer() : ScreenPoint{-1, -1};
    std::fprintf(stderr,
                 "dotwander: wayland input watch on: configured %d, pointer device %d, "
                 "entered %d at %d,%d, keyboard focus %d\n",
                 watch_.surface->Configured(), input_ && input_->HasPointer(), entered, at.x, at.y,
                 input_ && input_->KeyboardFocused());
  }
}

}  // namespace dotwander
