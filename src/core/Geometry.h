// Points, sizes and frame images in the desktop's pixels: the plain values
// that the core's rooms and the platforms pass between them.
#pragma once

#include <cstdint>

namespace dotwander {

struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// A rectangle of the desktop: its top-left corner and its size.
struct ScreenRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  int width = 0;
  int height = 0;
  bool Contains(ScreenPoint point) const {
    return point.x >= x && point.y >= y && point.x - x < width && point.y - y < height;
  }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// A composed frame: width x height image pixels, 4 bytes each in the order
// blue, green, red, alpha, row 0 at the top, rows packed (stride = 4 *
// width), colour premultiplied by alpha. Valid only during the call it is
// passed to.
//
// `density` is the number of image pixels per desktop pixel on each axis
// that the picture was drawn at: 1, 2 or 3. The image covers width /
// density x height / density desktop pixels from the window's position (an
// 80 x 80 image of density 2 covers the same 40 x 40 as a 1x frame); a
// platform drawing on a monitor of that scale shows it pixel for pixel.
//
// `lasting` images are the kept ones: their pixels stay where they are,
// unchanged, for the rest of the program's life, and the same frame comes
// with the same pointer and `lastingIndex` each time. The indexes count
// the lasting images from 0 in the order they were kept, so a platform may
// keep what it makes of one (an image on the display server's side, an
// outline) in a plain array instead of making it again on every step.
struct FrameImageView {
  int width = 0;
  int height = 0;
  const std::uint8_t* pixels = nullptr;
  int density = 1;
  bool lasting = false;
  std::uint32_t lastingIndex = 0;
};

}  // namespace dotwander
