// The program's own X connection for watching the desktop: keys, the
// pointer, the compositing manager and the window manager. It is kept apart
// from Qt's connection so that its event selections on the root window can
// never replace Qt's, or Qt's its own. Where the X server is Xwayland on
// GNOME, Mutter's idle monitor adds the input aimed at native windows.
#pragma once

#include <xcb/xcb.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gnome/MutterIdleWatch.h"
#include "platform.h"
#include "x11/CompositorWatch.h"
#include "x11/X11KeyWatch.h"
#include "x11/X11KeyboardGrab.h"

namespace dotwander {

class X11Monitor : public QObject {
 public:
  // A connection to the display named by DISPLAY, or nothing with the
  // reason in `error`.
  struct Connection {
    xcb_connection_t* connection = nullptr;
    int screenNumber = 0;
  };
  static std::optional<Connection> Connect(std::string& error);

  // Takes over the connection; needs the Qt application to exist.
  // `onPointer` hears where the pointer went (root coordinates), a few
  // dozen milliseconds after it moved; `onRestack` that the window manager
  // restacked its windows or activated another.
  X11Monitor(Connection connection, std::function<void(bool composited)> onCompositor,
             std::function<void(ScreenPoint root)> onPointer, std::function<void()> onRestack);
  ~X11Monitor() override;

  // Why keys or the pointer could not be watched, if they cannot: run mode
  // would then have no end.
  std::optional<std::string> InputWatchFailure() const;
  // The pointer in root-window coordinates.
  ScreenPoint PointerPosition();
  // See Platform::TakeKeySnapshot: one read of the key map, and the raw
  // presses that came before it; unidentified input once the idle monitor
  // has seen the user active during the input watch.
  KeySnapshot TakeKeySnapshot();
  // See Platform::WatchInput. Run mode holds the keyboard meanwhile (see
  // X11KeyboardGrab).
  void WatchInput(bool on);
  // See DisplayBackend::LendKeyboard.
  void LendKeyboard(bool lent) { keyboardGrab_->Pause(lent); }
  bool Composited() const { return compositorWatch_->Composited(); }

 private:
  void DrainEvents();
  void FollowPointer();
  // Takes the root's property changes that say the window manager
  // restacked; false for other events.
  bool HandleStackingEvent(const xcb_generic_event_t& event);

  xcb_connection_t* connection_;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t clientListStacking_ = XCB_NONE;
  xcb_atom_t activeWindow_ = XCB_NONE;
  std::unique_ptr<X11KeyWatch> keyWatch_;
  std::unique_ptr<X11KeyboardGrab> keyboardGrab_;
  std::unique_ptr<CompositorWatch> compositorWatch_;
  MutterIdleWatch idleWatch_;
  std::function<void(ScreenPoint)> onPointer_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> onRestack_;
  QTimer pointerPoll_;
  QTimer restackDelay_;
  ScreenPoint lastPointer_{-1, -1};
};

}  // namespace dotwander
