// The X11 display backend: ladybug windows on Qt's xcb connection, keys, the
// pointer and the compositing manager watched on a connection of our own.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "display/DisplayBackend.h"
#include "x11/DesktopScaling.h"
#include "x11/X11LadybugWindowHost.h"
#include "x11/X11Monitor.h"

class QScreen;

namespace dotwander {

class X11Backend final : public DisplayBackend {
 public:
  // Needs the Qt application (on its xcb plugin) to exist. `monitorsChanged`
  // hears of every monitor added, removed or changed.
  X11Backend(X11Monitor::Connection monitorConnection, std::function<void()> monitorsChanged);
  ~X11Backend() override;

  std::optional<std::string> InputWatchFailure() const override;
  std::unique_ptr<LadybugWindow> CreateLadybugWindow(const std::string& name,
                                                     LadybugWindowEvents& events) override;
  PixelSize ScreenSize() override;
  PixelSize WorkAreaSize() override;
  // Qt's screens: RandR's monitors, each with the part of the window
  // manager's work area that lies on it, in desktop pixels (see
  // DesktopScaling) with Qt's device pixel ratio as the scale.
  Monitors DesktopMonitors() override;
  // A window is as large as its picture at any scale: a picture resampled
  // to 1.25 (50 x 50 for the 40 x 40 box) is shown pixel for pixel.
  bool ShowsFractionalScales() const override { return true; }
  // The pointer in desktop pixels, by the monitor it is on.
  ScreenPoint CursorPosition() override;
  KeySnapshot TakeKeySnapshot() override;
  // The raw key events and the pointer query see the whole desktop; run
  // mode holds the keyboard so that its keys reach no other program.
  void WatchInput(bool on) override;
  void LendKeyboard(bool lent) override;
  void Flush() override;

 private:
  void WatchScreen(QScreen* screen);
  void MonitorsChanged();
  // Reads Qt's screens into scaling_, which the ladybug windows follow,
  // and monitors_.
  void ReadScreens();

  std::function<void()> monitorsChanged_;
  // The primary's root origin at start: desktop 0,0 for good.
  ScreenPoint primaryOrigin_;
  // The ladybug window host holds on to it.
  DesktopScaling scaling_;
  Monitors monitors_;
  // Holds the connections to Qt's screen signals, which end with it.
  QObject screenSignals_;
  std::unique_ptr<X11Monitor> monitor_;
  std::unique_ptr<X11LadybugWindowHost> ladybugWindowHost_;
};

}  // namespace dotwander
