// The part of a frame whose alpha reaches a threshold, as one bit a pixel,
// and as the rectangles an X shape request takes. Two masks compare in a
// few word comparisons, so a window sends a new shape only when its frame's
// outline really changed. The rectangles are the runs of each row, and rows
// equal to the row above extend that row's rectangles: the list stays
// YX-banded and short (a ladybug is some 30 rectangles, not 1,600 pixels).
#pragma once

#include <xcb/xproto.h>

#include <cstdint>
#include <vector>

#include "platform.h"

namespace dotwander {

class AlphaMask {
 public:
  // Pixels with alpha >= minimumAlpha are inside. Reuses its storage, so a
  // warm mask allocates nothing.
  void Build(const FrameImageView& image, std::uint8_t minimumAlpha);
  // The same with one mask pixel for each `block` x `block` square of the
  // image's pixels, inside when any pixel of the square is: the outline in
  // desktop pixels of an image drawn at that density.
  void Build(const FrameImageView& image, std::uint8_t minimumAlpha, int block);
  // The same for an image stretched over `covered` desktop pixels by any
  // ratio (a 50 x 50 image over 40 x 40, a 44 x 44 one over 35 x 35): a
  // mask pixel is inside when any image pixel that overlaps it at all is.
  void Build(const FrameImageView& image, std::uint8_t minimumAlpha, PixelSize covered);
  // Replaces `rectangles` with the mask's region.
  void ToRectangles(std::vector<xcb_rectangle_t>& rectangles) const;

  // Whether the pixel is inside; false outside the frame.
  bool Contains(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && ((Row(y)[x / 64] >> (x % 64)) & 1);
  }
  // For keeping masks in a hash table.
  std::size_t Hash() const;

  friend bool operator==(const AlphaMask&, const AlphaMask&) = default;

 private:
  const std::uint64_t* Row(int y) const { return &bits_[static_cast<std::size_t>(y) * words_]; }

  int width_ = 0;
  int height_ = 0;
  int words_ = 0;  // 64-bit words a row
  std::vector<std::uint64_t> bits_;
};

}  // namespace dotwander
