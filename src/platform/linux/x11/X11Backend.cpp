#include "x11/X11Backend.h"

#include <QGuiApplication>
#include <QScreen>

#include "x11/X11LadybugWindow.h"

namespace dotwander {
namespace {

xcb_connection_t* QtConnection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

X11Backend::X11Backend(X11Monitor::Connection monitorConnection,
                       std::function<void()> monitorsChanged)
    : monitorsChanged_(std::move(monitorsChanged)) {
  monitor_ = std::make_unique<X11Monitor>(
      monitorConnection,
      [this](bool composited) {
        if (ladybugWindowHost_) ladybugWindowHost_->SetComposited(composited);
      },
      [this](ScreenPoint root) {
        if (ladybugWindowHost_) ladybugWindowHost_->PointerMoved(root);
      },
      [this] {
        if (ladybugWindowHost_) ladybugWindowHost_->Restack();
      });
  if (monitor_->InputWatchFailure()) return;
  const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
  ladybugWindowHost_ = std::make_unique<X11LadybugWindowHost>(
      QtConnection(), monitor_->Composited(), ScreenPoint{origin.x(), origin.y()});
  ladybugWindowHost_->PointerMoved(monitor_->PointerPosition());
  for (QScreen* screen : QGuiApplication::screens()) WatchScreen(screen);
  QObject::connect(qGuiApp, &QGuiApplication::screenAdded, &screenSignals_, [this](QScreen* added) {
    WatchScreen(added);
    monitorsChanged_();
  });
  QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, &screenSignals_,
                   [this] { monitorsChanged_(); });
  QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, &screenSignals_,
                   [this] { monitorsChanged_(); });
}

void X11Backend::WatchScreen(QScreen* screen) {
  QObject::connect(screen, &QScreen::geometryChanged, &screenSignals_,
                   [this] { monitorsChanged_(); });
  QObject::connect(screen, &QScreen::availableGeometryChanged, &screenSignals_,
                   [this] { monitorsChanged_(); });
}

X11Backend::~X11Backend() {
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
  const QSize size = QGuiApplication::primaryScreen()->geometry().size();
  return {size.width(), size.height()};
}

PixelSize X11Backend::WorkAreaSize() {
  const QSize size = QGuiApplication::primaryScreen()->availableGeometry().size();
  return {size.width(), size.height()};
}

Monitors X11Backend::DesktopMonitors() {
  // Desktop coordinates stay those of the start, as the windows' are.
  const ScreenPoint origin = ladybugWindowHost_->PrimaryOrigin();
  const QScreen* primary = QGuiApplication::primaryScreen();
  Monitors monitors;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->geometry();
    const QSize workArea = screen->availableGeometry().size();
    monitors.push_back({{area.x() - origin.x, area.y() - origin.y, area.width(), area.height()},
                        {workArea.width(), workArea.height()},
                        1.0,
                        screen == primary});
  }
  return monitors;
}

ScreenPoint X11Backend::CursorPosition() {
  const ScreenPoint root = monitor_->PointerPosition();
  const ScreenPoint origin = ladybugWindowHost_->PrimaryOrigin();
  return {root.x - origin.x, root.y - origin.y};
}

KeySnapshot X11Backend::TakeKeySnapshot() { return monitor_->TakeKeySnapshot(); }

void X11Backend::WatchInput(bool on) { monitor_->WatchInput(on); }

void X11Backend::Flush() { xcb_flush(QtConnection()); }

}  // namespace dotwander
