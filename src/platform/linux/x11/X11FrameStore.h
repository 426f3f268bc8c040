// What the X server and a ladybug window need of a lasting frame, made once
// and shared by every window that shows it: its outlines and its pixels in
// a pixmap on the server. 99 ladybugs show the same few hundred frames
// again and again; scanning each frame for its outline, converting it for a
// shaped window and sending its pixels through the socket on every step
// was most of the program's CPU time and much of the server's.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Geometry.h"
#include "display/AlphaRegion.h"

namespace dotwander {

// An outline and the rectangles that make it up, as a shape request takes
// them.
struct FrameOutline {
  AlphaMask mask;
  std::vector<xcb_rectangle_t> rectangles;
};

class X11FrameStore {
 public:
  X11FrameStore(xcb_connection_t* connection, bool nativeByteOrder);
  ~X11FrameStore();
  X11FrameStore(const X11FrameStore&) = delete;
  X11FrameStore& operator=(const X11FrameStore&) = delete;

  // The outline of the frame's pixels with at least `minimumAlpha`.
  // `frame` must be lasting; the outline lives as long as the store.
  const FrameOutline& Outline(const FrameImageView& frame, std::uint8_t minimumAlpha);
  // A depth-32 pixmap holding the frame as a window shows it: with
  // per-pixel alpha, or as a shaped window shows it (`shaped`). Made on
  // the screen of `depth32Drawable` with `graphicsContext` the first time.
  xcb_pixmap_t Pixmap(const FrameImageView& frame, bool shaped, xcb_drawable_t depth32Drawable,
                      xcb_gcontext_t graphicsContext);

 private:
  struct Stored {
    std::vector<std::pair<std::uint8_t, std::unique_ptr<FrameOutline>>> outlines;
    xcb_pixmap_t pixmaps[2] = {XCB_NONE, XCB_NONE};  // with alpha, shaped
  };
  Stored& Of(const FrameImageView& frame);

  xcb_connection_t* connection_;
  bool nativeByteOrder_;
  std::vector<Stored> frames_;  // by the frames' lasting index
};

// Sends `pixels` (width x height, blue-green-red-alpha) into a depth-32
// drawable at 0,0, swapped to the server's byte order where it differs.
xcb_void_cookie_t PutFramePixels(xcb_connection_t* connection, xcb_drawable_t drawable,
                                 xcb_gcontext_t graphicsContext, int width, int height,
                                 const std::uint8_t* pixels, bool nativeByteOrder);

}  // namespace dotwander
