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
// `density` is the sprite set's density the picture was composed at: 1, 2
// or 3 image pixels per desktop pixel on each axis. `scale` is 0 for a
// picture shown as composed: the image covers width / density x height /
// density desktop pixels from the window's position (an 80 x 80 image of
// density 2 covers the same 40 x 40 as a 1x frame). For a monitor whose
// scale is not a whole number (1.25, 1.5, 1.75, 2.5) the picture is
// composed at the density above it and resampled down to the monitor's
// own scale: `scale` is that scale, the image is round(w * scale) x
// round(h * scale) pixels and still covers the logical w x h box (40 x 40,
// or 35 x 35 for a small ladybug: 50 x 50 and 44 x 44 at 1.25). Either
// way, a platform drawing on a monitor of DevicePixelRatio() shows the
// image pixel for pixel, and DesktopSize() is what it covers.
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
  double scale = 0;  // 0, or the fractional scale the image was resampled to

  // Image pixels per desktop pixel.
  double DevicePixelRatio() const { return scale > 0 ? scale : (density > 0 ? density : 1); }
  // The desktop pixels the image covers. For a resampled image the
  // logical box: round(round(w * s) / s) is w for every s above 1.
  PixelSize DesktopSize() const {
    if (scale > 0) {
      return {static_cast<int>(width / scale + 0.5), static_cast<int>(height / scale + 0.5)};
    }
    const int d = density > 0 ? density : 1;
    return {width / d, height / d};
  }
};

}  // namespace dotwander
