// What all ladybug windows share: Qt's X connection (their windows live on
// it), one graphics context for depth-32 drawing, where the primary screen
// lies, and how frames are shown right now: with per-pixel alpha under a
// compositing manager, or as a shaped outline without one; and where they
// lie in the stacking order.
#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <set>
#include <vector>

#include "platform.h"
#include "x11/X11Stacking.h"

namespace dotwander {

class X11LadybugWindow;

class X11LadybugWindowHost {
 public:
  X11LadybugWindowHost(xcb_connection_t* connection, bool composited, ScreenPoint primaryOrigin);
  ~X11LadybugWindowHost();
  X11LadybugWindowHost(const X11LadybugWindowHost&) = delete;
  X11LadybugWindowHost& operator=(const X11LadybugWindowHost&) = delete;

  xcb_connection_t* Connection() const { return connection_; }
  // A graphics context usable on every depth-32 window of the screen.
  xcb_gcontext_t GraphicsContext(xcb_window_t anyDepth32Window);
  bool ShapeAvailable() const { return shapeAvailable_; }
  // The server takes 32-bit pixels in our byte order (always on x86 and ARM).
  bool NativeByteOrder() const { return nativeByteOrder_; }
  ScreenPoint PrimaryOrigin() const { return primaryOrigin_; }
  // The atoms _NET_WM_STATE, _NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER,
  // _NET_WM_STATE_ABOVE.
  xcb_atom_t WmStateAtom() const { return wmState_; }
  const xcb_atom_t* SkipTaskbarAndPagerAtoms() const { return skipTaskbarAndPager_; }
  xcb_atom_t StateAboveAtom() const { return stateAbove_; }

  bool Composited() const { return composited_; }
  // Shows every ladybug anew in the way that suits the display now.
  void SetComposited(bool composited);

  // Where the pointer went (root coordinates). Until the first call the
  // pointer counts as near every window.
  void PointerMoved(ScreenPoint root);
  // Whether the pointer is on or close to the rectangle (root coordinates).
  bool PointerNear(int x, int y, int width, int height) const;

  // Puts the window at the top of everything (onTop) or of the ordinary
  // windows' layer.
  void PlaceAtTopOfLayer(X11LadybugWindow& window, bool onTop);
  // The window manager restacked its windows.
  void Restack();

  void Add(X11LadybugWindow& window) { windows_.insert(&window); }
  void Remove(X11LadybugWindow& window) { windows_.erase(&window); }

 private:
  xcb_connection_t* connection_;
  bool composited_;
  ScreenPoint primaryOrigin_;
  bool shapeAvailable_ = false;
  bool nativeByteOrder_ = true;
  xcb_gcontext_t graphicsContext_ = XCB_NONE;
  xcb_atom_t wmState_ = XCB_NONE;
  xcb_atom_t skipTaskbarAndPager_[2] = {XCB_NONE, XCB_NONE};
  xcb_atom_t stateAbove_ = XCB_NONE;
  std::vector<X11Stacking::Ladybug> Ladybugs() const;

  X11Stacking stacking_;
  std::set<X11LadybugWindow*> windows_;
  std::optional<ScreenPoint> pointer_;
};

}  // namespace dotwander
