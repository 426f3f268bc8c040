// Run mode's hold on the keyboard, as X screen savers take it: an active
// grab on the root window, so that the key that ends run mode, and every
// other key meanwhile, goes to no other program. The input watch reads the
// keys through the same table and rules as before (the key map, and the
// grab's key presses where the raw ones no longer come; see X11KeyWatch):
// the grab changes only where the key events go. While another client holds a grab (an open menu,
// say) the server refuses ours; it is asked again until it is granted or the
// hold ends. The server drops the grab with the connection, however the
// program ends. On Xwayland a window of ours takes the compositor's keyboard
// focus as well (see XwaylandFocusWindow).
#pragma once

#include <xcb/xcb.h>

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "x11/XwaylandFocusWindow.h"

namespace dotwander {

class X11KeyboardGrab : public QObject {
 public:
  // `afterRoundTrip` runs after each request that waits for the server's
  // answer: events read meanwhile would not wake the connection's notifier.
  X11KeyboardGrab(xcb_connection_t* connection, xcb_window_t root,
                  std::function<void()> afterRoundTrip);
  ~X11KeyboardGrab() override;
  X11KeyboardGrab(const X11KeyboardGrab&) = delete;
  X11KeyboardGrab& operator=(const X11KeyboardGrab&) = delete;

  // Takes the keyboard now or as soon as the server grants it.
  void Hold();
  // Gives the keyboard back (or stops asking for it).
  void Release();
  // Lets the keyboard go while a message box of the program is open, so
  // that the box can be answered with keys, and takes it back after.
  void Pause(bool paused);

 private:
  void TryGrab();
  void Ungrab();

  xcb_connection_t* connection_;
  xcb_window_t root_;
  std::function<void()> afterRoundTrip_;
  QTimer retry_;
  // Only on Xwayland.
  std::unique_ptr<XwaylandFocusWindow> focusWindow_;
  bool wanted_ = false;
  int pauses_ = 0;
  bool held_ = false;
};

}  // namespace dotwander
