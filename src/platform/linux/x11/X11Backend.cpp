/*
 * Joins Qt's view of the screens, the X11Monitor and the ladybug window host. Screen signals lead
 * to MonitorsChanged, which rereads the screens into scaling_ and monitors_ before telling the
 * owner. Compositor, pointer and restacking news goes from the monitor's callbacks straight to the
 * host. Positions crossing to or from the root window are converted with the scaling read last.
 */
#include "x11/X11Backend.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "x11/X11LadybugWindow.h"

namespace dotwander {
namespace {

xcb_connection_t* QtConnection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  // Null when Qt runs on a platform plugin other than xcb.
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

X11Backend::X11Backend(X11Monitor::Connection monitorConnection,
                       std::function<void()> monitorsChanged)
    : monitorsChanged_(std::move(monitorsChanged)) {
  monitor_ = std::make_unique<X11Monitor>(
      monitorConnection,
      [this](bool composited) {
        // The monitor is made before the host and outlives it, so each of its callbacks checks
        // that there is a host.
        if (ladybugWindowHost_) ladybugWindowHost_->SetComposited(composited);
      },
      [this](ScreenPoint root) {
        if (ladybugWindowHost_) ladybugWindowHost_->PointerMoved(root);
      },
      [this] {
        if (ladybugWindowHost_) ladybugWindowHost_->Restack();
      });
  // After a failed start there is no host and no screen signal is connected; CreateLadybugWindow
  // dereferences the host, so InputWatchFailure has to be asked first.
  if (monitor_->InputWatchFailure()) return;
  // Qt keeps a screen's origin in device pixels and scales only its size.
  const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
  // Taken once and not updated when the primary changes, so that desktop coordinates keep their
  // meaning while the program runs.
  primaryOrigin_ = {origin.x(), origin.y()};
  ReadScreens();
  ladybugWindowHost_ =
      std::make_unique<X11LadybugWindowHost>(QtConnection(), monitor_->Composited(), scaling_);
  // The callback reports moves only to an existing host, so the new one is given the pointer's
  // present position here.
  ladybugWindowHost_->PointerMoved(monitor_->PointerPosition());
  for (QScreen* screen : QGuiApplication::screens()) WatchScreen(screen);
  // A screen added later needs its own signals connected, or changes to its geometry would go
  // unheard.
  QObject::connect(qGuiApp, &QGuiApplication::screenAdded, &screenSignals_, [this](QScreen* added) {
    WatchScreen(added);
    MonitorsChanged();
  });
  QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, &screenSignals_,
                   [this] { MonitorsChanged(); });
  QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, &screenSignals_,
                   [this] { MonitorsChanged(); });
}

void X11Backend::WatchScreen(QScreen* screen) {
  QObject::connect(screen, &QScreen::geometryChanged, &screenSignals_,
                   [this] { MonitorsChanged(); });
  QObject::connect(screen, &QScreen::availableGeometryChanged, &screenSignals_,
                   [this] { MonitorsChanged(); });
  QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, &screenSignals_,
                   [this] { MonitorsChanged(); });
}

void X11Backend::MonitorsChanged() {
  // Read first, so that an owner asking for positions inside the callback already gets the new
  // layout.
  ReadScreens();
  monitorsChanged_();
}

void X11Backend::ReadScreens() {
  // Qt's screen geometry has the origin in device pixels and the size in
  // its own scaled units; the device size is that times the ratio (to a
  // pixel at fractional ratios, which is all Qt tells).
  const QList<QScreen*> screens = QGuiApplication::screens();
  const QScreen* primary = QGuiApplication::primaryScreen();
  std::vector<DesktopScaling::DeviceMonitor> devices;
  devices.reserve(static_cast<std::size_t>(screens.size()));
  for (const QScreen* screen : screens) {
    const QRect area = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    // A width of 1093 at a ratio of 1.25 gives 1366.25, rounded to 1366 device pixels.
    devices.push_back({{area.x(), area.y(), static_cast<int>(std::lround(area.width() * ratio)),
                        static_cast<int>(std::lround(area.height() * ratio))},
                       ratio,
                       screen == primary});
  }
  // Assigned in place, because the host was handed this very object and must see the new layout.
  scaling_ = DesktopScaling(devices, primaryOrigin_);
  monitors_.clear();
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const QScreen* screen = screens[static_cast<qsizetype>(i)];
    const QSize workArea = screen->availableGeometry().size();
    // DesktopScaling keeps the order of its input, so one index finds the same monitor in screens,
    // devices and Monitors().
    const ScaledMonitor& scaled = scaling_.Monitors()[i];
    monitors_.push_back(
        {scaled.desktop, {workArea.width(), workArea.height()}, scaled.scale, screen == primary});
  }
}

X11Backend::~X11Backend() {
  // The host goes first; a callback from the monitor during its own teardown then finds a null
  // host and does nothing.
  ladybugWindowHost_.reset();
  monitor_.reset();
}

std::optional<std::string> X11Backend::InputWatchFailure() const {
  return monitor_->InputWatchFailure();
}

std::unique_ptr<LadybugWindow> X11Backend::CreateLadybugWindow(const std::string& name,
                                                               LadybugWindowEvents& events) {
  return std::make_unique<X11LadybugWindow>(name, events, *ladybugWindowHost_);
}

PixelSize X11Backend::ScreenSize() {
  // Qt's size is already divided by the device pixel ratio, so it needs no conversion.
  const QSize size = QGuiApplication::primaryScreen()->geometry().size();
  return {size.width(), size.height()};
}

PixelSize X11Backend::WorkAreaSize() {
  const QSize size = QGuiApplication::primaryScreen()->availableGeometry().size();
  return {size.width(), size.height()};
}

Monitors X11Backend::DesktopMonitors() {
  // Read afresh on each call, which also renews the scaling that CursorPosition and the windows
  // use.
  ReadScreens();
  return monitors_;
}

ScreenPoint X11Backend::CursorPosition() { return scaling_.ToDesktop(monitor_->PointerPosition()); }

KeySnapshot X11Backend::TakeKeySnapshot() { return monitor_->TakeKeySnapshot(); }

void X11Backend::WatchInput(bool on) { monitor_->WatchInput(on); }

void X11Backend::LendKeyboard(bool lent) { monitor_->LendKeyboard(lent); }

// Sends the requests queued on Qt's connection, the one the ladybug windows draw through; the
// monitor's own connection is not touched.
void X11Backend::Flush() { xcb_flush(QtConnection()); }

}  // namespace dotwander
