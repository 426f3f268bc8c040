// What all ladybug windows share: Qt's X connection (their windows live on
// it), one graphics context for depth-32 drawing, the lasting frames'
// pixmaps and outlines, where the monitors lie in desktop and in device
// pixels, and how frames are shown right now: with per-pixel alpha under a
// compositing manager, or as a shaped outline without one; and where they
// lie in the stacking order.
#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <set>
#include <vector>

#include "platform.h"
#include "x11/DesktopScaling.h"
#include "x11/X11FrameStore.h"
#include "x11/X11LadybugWindowServices.h"
#include "x11/X11Stacking.h"

namespace dotwander {

class X11LadybugWindow;

class X11LadybugWindowHost final : public X11LadybugWindowServices {
 public:
  // `scaling` is read at every move; it must outlive the host.
  X11LadybugWindowHost(xcb_connection_t* connection, bool composited,
                       const DesktopScaling& scaling);
  ~X11LadybugWindowHost();
  X11LadybugWindowHost(const X11LadybugWindowHost&) = delete;
  X11LadybugWindowHost& operator=(const X11LadybugWindowHost&) = delete;

  xcb_connection_t* Connection() const override { return connection_; }
  xcb_gcontext_t GraphicsContext(xcb_window_t anyDepth32Window) override;
  X11FrameStore& FrameStore() override { return frameStore_; }
  bool ShapeAvailable() const override { return shapeAvailable_; }
  bool NativeByteOrder() const override { return nativeByteOrder_; }
  bool Composited() const override { return composited_; }
  const StateAtoms& WindowStateAtoms() const override { return stateAtoms_; }
  ScreenPoint RootPointOf(ScreenPoint desktop) const override { return scaling_.ToDevice(desktop); }
  // Until the first PointerMoved the pointer counts as near every window.
  bool PointerNear(int x, int y, int width, int height) const override;
  void PlaceAtTopOfLayer(X11LadybugWindow& window, bool onTop) override;
  void Add(X11LadybugWindow& window) override { windows_.insert(&window); }
  void Remove(X11LadybugWindow& window) override { windows_.erase(&window); }

  // Shows every ladybug anew in the way that suits the display now.
  void SetComposited(bool composited);
  // Where the pointer went (root coordinates).
  void PointerMoved(ScreenPoint root);
  // The window manager restacked its windows.
  void Restack();

 private:
  xcb_connection_t* connection_;
  bool composited_;
  const DesktopScaling& scaling_;
  bool shapeAvailable_ = false;
  bool nativeByteOrder_ = true;
  xcb_gcontext_t graphicsContext_ = XCB_NONE;
  X11FrameStore frameStore_;
  StateAtoms stateAtoms_;
  std::vector<X11Stacking::Ladybug> Ladybugs() const;

  X11Stacking stacking_;
  std::set<X11LadybugWindow*> windows_;
  std::optional<ScreenPoint> pointer_;
};

}  // namespace dotwander
