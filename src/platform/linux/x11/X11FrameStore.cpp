/*
 * Keeps what is costly to derive from a frame in one slot per lasting index, filled on first
 * request and reused from then on. Outline and Pixmap both reach their slot through Of, and the
 * destructor gives the pixmaps back to the server, so the connection must outlive the store.
 * PutFramePixels keeps nothing: it fills the pixmaps here and also paints frames that are not
 * lasting straight into a window.
 */
#include "x11/X11FrameStore.h"

#include <algorithm>
#include <span>

#include "x11/ShapedFrame.h"

namespace dotwander {

X11FrameStore::X11FrameStore(xcb_connection_t* connection, bool nativeByteOrder)
    : connection_(connection), nativeByteOrder_(nativeByteOrder) {}

X11FrameStore::~X11FrameStore() {
  for (const Stored& stored : frames_) {
    for (const xcb_pixmap_t pixmap : stored.pixmaps) {
      if (pixmap != XCB_NONE) xcb_free_pixmap(connection_, pixmap);
    }
  }
}

X11FrameStore::Stored& X11FrameStore::Of(const FrameImageView& frame) {
  // Slots up to the index are made at once, so index 5 in an empty store gives six. Growing may
  // move them, so the returned reference holds only until the next call.
  if (frame.lastingIndex >= frames_.size()) frames_.resize(frame.lastingIndex + std::size_t{1});
  return frames_[frame.lastingIndex];
}

const FrameOutline& X11FrameStore::Outline(const FrameImageView& frame, std::uint8_t minimumAlpha) {
  auto& outlines = Of(frame).outlines;
  const auto found = std::find_if(outlines.begin(), outlines.end(),
                                  [&](const auto& kept) { return kept.first == minimumAlpha; });
  if (found != outlines.end()) return *found->second;
  // On the heap, so the reference handed out stays valid when the slots or the list of outlines
  // move.
  auto outline = std::make_unique<FrameOutline>();
  outline->mask.Build(frame, minimumAlpha);
  outline->mask.ToRectangles(outline->rectangles);
  outlines.emplace_back(minimumAlpha, std::move(outline));
  return *outlines.back().second;
}

xcb_pixmap_t X11FrameStore::Pixmap(const FrameImageView& frame, bool shaped,
                                   xcb_drawable_t depth32Drawable, xcb_gcontext_t graphicsContext) {
  xcb_pixmap_t& pixmap = Of(frame).pixmaps[shaped ? 1 : 0];
  if (pixmap != XCB_NONE) return pixmap;
  pixmap = xcb_generate_id(connection_);
  xcb_create_pixmap(connection_, 32, pixmap, depth32Drawable,
                    static_cast<std::uint16_t>(frame.width),
                    static_cast<std::uint16_t>(frame.height));
  const std::size_t bytes = static_cast<std::size_t>(frame.width) * frame.height * 4;
  const std::span<const std::uint8_t> premultiplied(frame.pixels, bytes);
  if (shaped) {
    std::vector<std::uint8_t> converted;
    // The converted copy may die with this block: xcb has copied or written out the data when the
    // request call returns.
    ToShapedFrame(premultiplied, converted);
    PutFramePixels(connection_, pixmap, graphicsContext, frame.width, frame.height,
                   converted.data(), nativeByteOrder_);
  } else {
    PutFramePixels(connection_, pixmap, graphicsContext, frame.width, frame.height, frame.pixels,
                   nativeByteOrder_);
  }
  return pixmap;
}

xcb_void_cookie_t PutFramePixels(xcb_connection_t* connection, xcb_drawable_t drawable,
                                 xcb_gcontext_t graphicsContext, int width, int height,
                                 const std::uint8_t* pixels, bool nativeByteOrder) {
  const auto bytes = static_cast<std::uint32_t>(width * height * 4);
  std::vector<std::uint8_t> swapped;
  if (!nativeByteOrder) {
    // The caller's pixels are const and may be a kept frame, so a copy is reversed: blue, green,
    // red, alpha becomes alpha, red, green, blue.
    swapped.assign(pixels, pixels + bytes);
    for (std::size_t i = 0; i < bytes; i += 4) std::reverse(&swapped[i], &swapped[i] + 4);
    pixels = swapped.data();
  }
  // The frame's blue-green-red-alpha bytes are the ARGB pixels of a depth-32
  // visual as they lie in memory, so they go to the server as they are.
  return xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, graphicsContext,
                       static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0, 0,
                       0, 32, bytes, pixels);
}

}  // namespace dotwander
