#include "AlphaRegion.h"

#include <algorithm>
#include <bit>

namespace dotwander {

void AlphaMask::Build(const FrameImageView& image, std::uint8_t minimumAlpha) {
  width_ = image.width;
  height_ = image.height;
  words_ = (image.width + 63) / 64;
  bits_.assign(static_cast<std::size_t>(words_) * image.height, 0);
  // Alpha is the high byte of a pixel read as a little-endian 32-bit word, so
  // one unsigned comparison of the whole pixel tests it.
  const std::uint32_t lowestInside = std::uint32_t{minimumAlpha} << 24;
  const std::uint8_t* pixel = image.pixels;
  for (int y = 0; y < image.height; ++y) {
    std::uint64_t* row = &bits_[static_cast<std::size_t>(y) * words_];
    for (int x = 0; x < image.width; ++x, pixel += 4) {
      const std::uint32_t value =
          pixel[0] | pixel[1] << 8 | pixel[2] << 16 | static_cast<std::uint32_t>(pixel[3]) << 24;
      row[x / 64] |= std::uint64_t{value >= lowestInside} << (x % 64);
    }
  }
}

void AlphaMask::ToRectangles(std::vector<xcb_rectangle_t>& rectangles) const {
  rectangles.clear();
  std::size_t bandStart = 0;  // the rectangles of the band a row may extend
  int bandRow = -1;           // the last row of that band
  for (int y = 0; y < height_; ++y) {
    const std::uint64_t* row = Row(y);
    if (bandRow == y - 1 && bandRow >= 0 && std::equal(row, row + words_, Row(bandRow))) {
      for (std::size_t i = bandStart; i < rectangles.size(); ++i) ++rectangles[i].height;
      bandRow = y;
      continue;
    }
    const std::size_t rowStart = rectangles.size();
    for (int x = 0; x < width_;) {
      const std::uint64_t word = row[x / 64] >> (x % 64);
      if (word == 0) {  // nothing more in this word
        x = (x / 64 + 1) * 64;
        continue;
      }
      x += std::countr_zero(word);
      const int runStart = x;
      while (x < width_ && (row[x / 64] >> (x % 64)) & 1) ++x;
      rectangles.push_back({static_cast<std::int16_t>(runStart), static_cast<std::int16_t>(y),
                            static_cast<std::uint16_t>(x - runStart), 1});
    }
    if (rectangles.size() > rowStart) {
      bandStart = rowStart;
      bandRow = y;
    } else {
      bandRow = -1;  // an empty row ends every band
    }
  }
}

}  // namespace dotwander
