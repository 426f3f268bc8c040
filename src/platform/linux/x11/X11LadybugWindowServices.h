// What an X11 ladybug window needs from its host: the X connection and
// what holds for drawing on it, what is kept of lasting frames, the atoms
// of the state it writes for itself, where a desktop point lies on the
// root, whether the pointer is near, and its place in the stacking order
// among the other ladybugs.
#pragma once

#include <xcb/xcb.h>

#include "platform.h"

namespace dotwander {

class X11FrameStore;
class X11LadybugWindow;

class X11LadybugWindowServices {
 public:
  // _NET_WM_STATE and the states a ladybug has.
  struct StateAtoms {
    xcb_atom_t wmState = XCB_NONE;
    xcb_atom_t skipTaskbar = XCB_NONE;
    xcb_atom_t skipPager = XCB_NONE;
    xcb_atom_t above = XCB_NONE;
  };

  virtual xcb_connection_t* Connection() const = 0;
  // A graphics context usable on every depth-32 window of the screen.
  virtual xcb_gcontext_t GraphicsContext(xcb_window_t anyDepth32Window) = 0;
  // Outlines and server-side pixmaps of lasting frames, shared by all
  // ladybug windows.
  virtual X11FrameStore& FrameStore() = 0;
  virtual bool ShapeAvailable() const = 0;
  // The server takes 32-bit pixels in our byte order (always on x86 and ARM).
  virtual bool NativeByteOrder() const = 0;
  // Whether frames are shown with per-pixel alpha (under a compositing
  // manager) rather than as a shaped outline.
  virtual bool Composited() const = 0;
  virtual const StateAtoms& WindowStateAtoms() const = 0;
  // A desktop point in root-window (device) pixels.
  virtual ScreenPoint RootPointOf(ScreenPoint desktop) const = 0;
  // Whether the pointer is on or close to the rectangle (root coordinates).
  virtual bool PointerNear(int x, int y, int width, int height) const = 0;
  // Puts the window at the top of everything (onTop) or of the ordinary
  // windows' layer.
  virtual void PlaceAtTopOfLayer(X11LadybugWindow& window, bool onTop) = 0;
  // The window came or goes: it is shown anew when the display changes and
  // kept in its place in the stacking order.
  virtual void Add(X11LadybugWindow& window) = 0;
  virtual void Remove(X11LadybugWindow& window) = 0;

 protected:
  ~X11LadybugWindowServices() = default;
};

}  // namespace dotwander
