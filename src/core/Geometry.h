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

// A composed frame: width x height pixels, 4 bytes each in the order blue,
// green, red, alpha, row 0 at the top, rows packed (stride = 4 * width),
// colour premultiplied by alpha. Valid only during the call it is passed to.
struct FrameImageView {
  int width = 0;
  int height = 0;
  const std::uint8_t* pixels = nullptr;
};

}  // namespace dotwander
