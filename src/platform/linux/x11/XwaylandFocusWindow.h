// On Xwayland (GNOME's Wayland session) the X server gets a key only while
// one of its windows has the compositor's keyboard focus: a grab of the X
// keyboard keeps keys from other X programs but never from native Wayland
// ones, and mutter grants Xwayland's keyboard-grab requests to a few
// programs only. So run mode shows this window, which the compositor
// focuses as it does any new window: one pixel, invisible (an empty shape,
// which also lets every click through), without decorations, task-bar or
// pager entry. Hidden again, the compositor gives
// the focus back to the window that had it.
#pragma once

#include <xcb/xcb.h>

namespace dotwander {

class XwaylandFocusWindow {
 public:
  XwaylandFocusWindow(xcb_connection_t* connection, xcb_window_t root);
  ~XwaylandFocusWindow();
  XwaylandFocusWindow(const XwaylandFocusWindow&) = delete;
  XwaylandFocusWindow& operator=(const XwaylandFocusWindow&) = delete;

  // Whether the session is a Wayland one (IsWaylandSession), so that the
  // X server is Xwayland, where the window is needed. (Debian 12's
  // Xwayland has no XWAYLAND extension to ask the server itself.)
  static bool InWaylandSession();

  // Maps the window and asks the compositor to activate it.
  void Show();
  void Hide();

 private:
  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_window_t window_;
  xcb_atom_t activeWindow_;
  bool shown_ = false;
};

}  // namespace dotwander
