#include "x11/X11LadybugWindow.h"

#include <xcb/shape.h>

#include <QExposeEvent>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "x11/ShapedFrame.h"
#include "x11/X11FrameStore.h"
#include "x11/X11LadybugWindowServices.h"
#include "x11/Xcb.h"

namespace dotwander {
namespace {

// Pointer input is taken wherever anything at all is drawn.
constexpr std::uint8_t kInputAlphaThreshold = 1;

}  // namespace

X11LadybugWindow::X11LadybugWindow(const std::string& name, LadybugWindowEvents& events,
                                   X11LadybugWindowServices& host)
    : events_(events), host_(host) {
  setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
           Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint);
  setSurfaceType(QSurface::RasterSurface);
  QSurfaceFormat format;
  format.setAlphaBufferSize(8);  // a depth-32 visual
  setFormat(format);
  setTitle(QString::fromStdString(name));
  setObjectName(QString::fromStdString(name));
  setProperty("_q_showWithoutActivating", true);
  create();
  window_ = static_cast<xcb_window_t>(winId());
  host_.Add(*this);
  WriteState();
  // Nothing is drawn yet, so nothing may take the pointer either.
  if (host_.ShapeAvailable()) {
    xcb_shape_rectangles(host_.Connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                         XCB_CLIP_ORDERING_YX_BANDED, window_, 0, 0, 0, nullptr);
  }
}

X11LadybugWindow::~X11LadybugWindow() { host_.Remove(*this); }

void X11LadybugWindow::WriteState() {
  const X11LadybugWindowServices::StateAtoms& atoms = host_.WindowStateAtoms();
  xcb_atom_t state[3] = {atoms.skipTaskbar, atoms.skipPager, atoms.above};
  xcb_change_property(host_.Connection(), XCB_PROP_MODE_REPLACE, window_, atoms.wmState,
                      XCB_ATOM_ATOM, 32, onTop_ ? 3 : 2, state);
}

void X11LadybugWindow::StopStructureEvents() {
  // Every move would come back as a ConfigureNotify, on which Qt asks the
  // server where the window is, one round trip per step of every ladybug.
  // Once the window is up, the geometry is ours to know; Qt needs nothing
  // more of these events.
  const auto attributes = xcb::GetReply(xcb_get_window_attributes_reply, host_.Connection(),
                                        xcb_get_window_attributes(host_.Connection(), window_));
  if (!attributes) return;
  const std::uint32_t mask = attributes->your_event_mask & ~XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(host_.Connection(), window_, XCB_CW_EVENT_MASK, &mask);
  structureEventsStopped_ = true;
}

void X11LadybugWindow::MoveTo(ScreenPoint topLeft) {
  const ScreenPoint root = host_.RootPointOf(topLeft);
  x_ = root.x;
  y_ = root.y;
  if (inputShapeStale_) PointerMoved();
  // Only the position: no size and no hints, so the window manager has
  // nothing to recompute for a ladybug's step.
  const std::uint32_t values[] = {static_cast<std::uint32_t>(root.x),
                                  static_cast<std::uint32_t>(root.y)};
  xcb_configure_window(host_.Connection(), window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                       values);
}

void X11LadybugWindow::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  const std::uint32_t values[] = {static_cast<std::uint32_t>(width),
                                  static_cast<std::uint32_t>(height)};
  xcb_configure_window(host_.Connection(), window_,
                       XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
}

PresentOutcome X11LadybugWindow::Present(const FrameImageView& image) {
  // A depth-32 X window shows per-pixel alpha from its creation on, so the
  // only failure is the update's own.
  if (image.width <= 0 || image.height <= 0 || !image.pixels ||
      xcb_connection_has_error(host_.Connection())) {
    return {std::nullopt, false};
  }
  // Shown pixel for pixel whatever its density: the core draws for the
  // scale of the monitor the ladybug is on, and an image drawn for another
  // is shown at its own size rather than resampled on every step.
  frame_ = image;
  if (!image.lasting) {
    const auto bytes = static_cast<std::size_t>(image.width) * image.height * 4;
    frameCopy_.assign(image.pixels, image.pixels + bytes);
    frame_.pixels = frameCopy_.data();
  }
  if (image.width != width_ || image.height != height_) Resize(image.width, image.height);
  Repaint();
  return {};
}

void X11LadybugWindow::Repaint() {
  if (!HasFrame() || hidden_) return;
  UpdateInputShape();
  if (host_.Composited() || !host_.ShapeAvailable()) {
    if (boundingShaped_) ClearBoundingShape();
    Paint(false);
    return;
  }
  SendShape(XCB_SHAPE_SK_BOUNDING, kShapedAlphaThreshold, boundingShape_);
  boundingShaped_ = true;
  Paint(true);
}

void X11LadybugWindow::UpdateInputShape() {
  // The input shape matters only where the pointer is. A new one makes a
  // compositing manager rebuild its picture of the window, and a walking
  // ladybug's outline changes with every step of its legs, so ladybugs far
  // from the pointer keep theirs until it comes near.
  if (!host_.PointerNear(x_, y_, width_, height_)) {
    inputShapeStale_ = true;
    return;
  }
  inputShapeStale_ = false;
  SendShape(XCB_SHAPE_SK_INPUT, kInputAlphaThreshold, inputShape_);
}

void X11LadybugWindow::PointerMoved() {
  if (inputShapeStale_ && !hidden_ && HasFrame()) UpdateInputShape();
}

const FrameOutline& X11LadybugWindow::OutlineOfFrame(std::uint8_t minimumAlpha) {
  if (frame_.lasting) return host_.FrameStore().Outline(frame_, minimumAlpha);
  outline_.mask.Build(frame_, minimumAlpha);
  return outline_;
}

void X11LadybugWindow::SendShape(std::uint8_t kind, std::uint8_t minimumAlpha, SentShape& last) {
  if (!host_.ShapeAvailable()) return;
  const FrameOutline& outline = OutlineOfFrame(minimumAlpha);
  // A compositing manager rebuilds its picture of a window on every shape
  // change, and without one the server repaints what the change uncovers,
  // so an outline that stayed the same is not sent again.
  if (last.sent && outline.mask == last.mask) return;
  // A kept frame's outline comes with its rectangles; the window's own
  // gets them only now that they are to be sent.
  if (!frame_.lasting) outline_.mask.ToRectangles(outline_.rectangles);
  xcb_shape_rectangles(host_.Connection(), XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_YX_BANDED,
                       window_, 0, 0, static_cast<std::uint32_t>(outline.rectangles.size()),
                       outline.rectangles.data());
  last.mask = outline.mask;
  last.sent = true;
}

void X11LadybugWindow::ClearBoundingShape() {
  xcb_shape_mask(host_.Connection(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window_, 0, 0,
                 XCB_NONE);
  boundingShaped_ = false;
  boundingShape_.sent = false;
}

void X11LadybugWindow::Paint(bool shaped) {
  // An unmapped window keeps no pixels; the exposure after mapping paints.
  if (!mappedOnce_) return;
  xcb_connection_t* connection = host_.Connection();
  const xcb_gcontext_t context = host_.GraphicsContext(window_);
  xcb_void_cookie_t painted;
  if (frame_.lasting) {
    // The frame's pixels are on the server already: a copy there costs a
    // few bytes of request instead of the whole frame through the socket.
    const xcb_pixmap_t pixmap = host_.FrameStore().Pixmap(frame_, shaped, window_, context);
    painted =
        xcb_copy_area(connection, pixmap, window_, context, 0, 0, 0, 0,
                      static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(height_));
  } else {
    const std::uint8_t* pixels = frame_.pixels;
    if (shaped) {
      ToShapedFrame(frameCopy_, shapedFrame_);
      pixels = shapedFrame_.data();
    }
    painted = PutFramePixels(connection, window_, context, width_, height_, pixels,
                             host_.NativeByteOrder());
  }
  if (exposedOnce_) painted_.Painted(painted.sequence);
}

void X11LadybugWindow::ShowAndRaise() {
  show();
  mappedOnce_ = true;
  Repaint();
  host_.PlaceAtTopOfLayer(*this, onTop_);
}

void X11LadybugWindow::Hide() {
  hidden_ = true;
  painted_.Forget();
  hide();
}

void X11LadybugWindow::SetTopmost(bool onTop) {
  const bool wasOnTop = onTop_;
  onTop_ = onTop;
  WriteState();
  // Taken off the top, a ladybug goes to the top of the ordinary windows;
  // one that is not on top stays where it is.
  if (onTop || wasOnTop) {
    host_.PlaceAtTopOfLayer(*this, onTop);
  } else {
    xcb_flush(host_.Connection());
  }
}

bool X11LadybugWindow::nativeEvent(const QByteArray& /*eventType*/, void* message,
                                   qintptr* /*result*/) {
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // Taken here, Qt neither gathers the exposure nor hands it on.
  return (event->response_type & 0x7f) == XCB_EXPOSE && painted_.Covers(event->full_sequence);
}

void X11LadybugWindow::exposeEvent(QExposeEvent* /*event*/) {
  if (!isExposed()) return;
  // Until Qt has seen the window exposed it must see every exposure.
  exposedOnce_ = true;
  if (!structureEventsStopped_) StopStructureEvents();
  Repaint();
}

void X11LadybugWindow::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  events_.PointerMovedOver();
}

void X11LadybugWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  events_.DoubleClicked();
}

}  // namespace dotwander
