// The frame compositor's working bitmap: a 32-bit image, 4 bytes per pixel
// in the order blue, green, red, alpha, row 0 at the top, rows packed.
#pragma once

#include <cstdint>
#include <vector>

#include "Geometry.h"

namespace dotwander {

class FrameBitmap {
 public:
  // Gives the bitmap a new size and discards its content. The memory is
  // kept for the next image, so a warm bitmap allocates nothing.
  void Reset(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint8_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * 4 * width_; }
  FrameImageView View() const { return {width_, height_, width_ ? pixels_.data() : nullptr}; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace dotwander
