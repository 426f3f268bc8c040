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

X11Backend::X11Backend(X11Monitor::Connection monitorConnection) {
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

ScreenPoint X11Backend::CursorPosition() {
  const ScreenPoint root = monitor_->PointerPosition();
  const ScreenPoint origin = ladybugWindowHost_->PrimaryOrigin();
  return {root.x - origin.x, root.y - origin.y};
}

KeySnapshot X11Backend::TakeKeySnapshot() { return monitor_->TakeKeySnapshot(); }

void X11Backend::WatchInput(bool on) { monitor_->WatchInput(on); }

void X11Backend::Flush() { xcb_flush(QtConnection()); }

}  // namespace dotwander
