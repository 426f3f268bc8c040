/*
 * Sizes the bitmap, growing its buffer when needed but never shrinking it or clearing old bytes.
 */
#include "render/FrameBitmap.h"

namespace dotwander {

void FrameBitmap::Reset(int width, int height) {
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  if (pixels_.size() < bytes) pixels_.resize(bytes);
  width_ = width;
  height_ = height;
}

}  // namespace dotwander
