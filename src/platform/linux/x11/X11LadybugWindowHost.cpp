/*
 * Holds what the ladybug windows share on one connection: the graphics context, the kept frames,
 * the stacking and the pointer's last place. Windows ask for these while they paint and move. In
 * return the host calls each window when the pointer moves or compositing changes, and flushes
 * once after the whole round.
 */
#include "x11/X11LadybugWindowHost.h"

#include <xcb/shape.h>

#include <bit>

#include "x11/X11LadybugWindow.h"
#include "x11/Xcb.h"

namespace dotwander {
namespace {

bool ServerTakesNativeByteOrder(xcb_connection_t* connection) {
  const bool serverLittleEndian =
      xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  // Two big-endian sides match as well as two little-endian ones; a mixed pair gives false, and
  // pixels are then swapped before sending.
  return serverLittleEndian == (std::endian::native == std::endian::little);
}

}  // namespace

X11LadybugWindowHost::X11LadybugWindowHost(xcb_connection_t* connection, bool composited,
                                           const DesktopScaling& scaling)
    : connection_(connection),
      composited_(composited),
      scaling_(scaling),
      nativeByteOrder_(ServerTakesNativeByteOrder(connection)),
      frameStore_(connection, nativeByteOrder_),
      stacking_(connection) {
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
  shapeAvailable_ = shape && shape->present;
  stateAtoms_.wmState = xcb::InternAtom(connection, "_NET_WM_STATE");
  stateAtoms_.skipTaskbar = xcb::InternAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
  stateAtoms_.skipPager = xcb::InternAtom(connection, "_NET_WM_STATE_SKIP_PAGER");
  stateAtoms_.above = xcb::InternAtom(connection, "_NET_WM_STATE_ABOVE");
}

X11LadybugWindowHost::~X11LadybugWindowHost() {
  if (graphicsContext_ != XCB_NONE) xcb_free_gc(connection_, graphicsContext_);
}

xcb_gcontext_t X11LadybugWindowHost::GraphicsContext(xcb_window_t anyDepth32Window) {
  // Made on first use, because it needs a depth-32 drawable; it then serves every other drawable
  // of that depth on the same screen.
  if (graphicsContext_ == XCB_NONE) {
    graphicsContext_ = xcb_generate_id(connection_);
    // Exposures would only ask us again for what we are drawing right now.
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection_, graphicsContext_, anyDepth32Window, XCB_GC_GRAPHICS_EXPOSURES,
                  &noExposures);
  }
  return graphicsContext_;
}

void X11LadybugWindowHost::PointerMoved(ScreenPoint root) {
  // Stored before the loop, since the windows' PointerMoved asks PointerNear, which reads it.
  pointer_ = root;
  for (X11LadybugWindow* window : windows_) window->PointerMoved();
  xcb_flush(connection_);
}

bool X11LadybugWindowHost::PointerNear(int x, int y, int width, int height) const {
  // A ladybug steps 3 desktop pixels at most (9 device pixels at 3x), and
  // the pointer is reported many times a second while it moves: this much
  // room covers both.
  constexpr int kMargin = 32;
  // Until the pointer is first reported every window counts as near, so none is left with an
  // outdated input shape.
  if (!pointer_) return true;
  // A window at x 100, 40 wide, is near for pointer x from 68 to 171.
  return pointer_->x >= x - kMargin && pointer_->x < x + width + kMargin &&
         pointer_->y >= y - kMargin && pointer_->y < y + height + kMargin;
}

std::vector<X11Stacking::Ladybug> X11LadybugWindowHost::Ladybugs() const {
  std::vector<X11Stacking::Ladybug> ladybugs;
  ladybugs.reserve(windows_.size());
  for (const X11LadybugWindow* window : windows_)
    ladybugs.push_back({window->NativeWindow(), window->OnTop()});
  return ladybugs;
}

void X11LadybugWindowHost::PlaceAtTopOfLayer(X11LadybugWindow& window, bool onTop) {
  // The list is read from the windows now, so a window must set its own on-top flag before it
  // calls here.
  stacking_.PlaceAtTopOfLayer(window.NativeWindow(), onTop, Ladybugs());
}

void X11LadybugWindowHost::Restack() {
  if (!windows_.empty()) stacking_.Restack(Ladybugs());
}

void X11LadybugWindowHost::SetComposited(bool composited) {
  if (composited == composited_) return;
  // Set before the repaints, which read it to choose between per-pixel alpha and a bounding shape.
  composited_ = composited;
  for (X11LadybugWindow* window : windows_) window->Repaint();
  xcb_flush(connection_);
}

}  // namespace dotwander
