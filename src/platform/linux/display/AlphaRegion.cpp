#include "display/AlphaRegion.h"

#include <algorithm>
#include <bit>

namespace dotwander {

void AlphaMask::Build(const FrameImageView& image, std::uint8_t minimumAlpha) {
  width_ = image.width;
  height_ = image.height;
  words_ = (image.width + 63) / 64;
  bits_.resize(static_cast<std::size_t>(words_) * image.height);
  const std::uint8_t* alpha = image.pixels + 3;
  std::uint64_t* word = bits_.data();
  for (int y = 0; y < image.height; ++y) {
    for (int first = 0; first < image.width; first += 64, ++word) {
      // Gathered in a register: a store per pixel would cost twice as much.
      const int count = std::min(64, image.width - first);
      std::uint64_t bits = 0;
      for (int x = 0; x < count; ++x, alpha += 4) {
        bits |= std::uint64_t{*alpha >= minimumAlpha} << x;
      }
      *word = bits;
    }
  }
}

void AlphaMask::Build(const FrameImageView& image, std::uint8_t minimumAlpha, int block) {
  if (block <= 1) {
    Build(image, minimumAlpha);
    return;
  }
  width_ = (image.width + block - 1) / block;
  height_ = (image.height + block - 1) / block;
  words_ = (width_ + 63) / 64;
  bits_.assign(static_cast<std::size_t>(words_) * height_, 0);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* alpha = image.pixels + static_cast<std::size_t>(y) * image.width * 4 + 3;
    std::uint64_t* row = &bits_[static_cast<std::size_t>(y / block) * words_];
    for (int x = 0; x < image.width; ++x, alpha += 4) {
      if (*alpha >= minimumAlpha) row[x / block / 64] |= std::uint64_t{1} << (x / block % 64);
    }
  }
}

void AlphaMask::Build(const FrameImageView& image, std::uint8_t minimumAlpha, PixelSize covered) {
  width_ = std::max(covered.width, 0);
  height_ = std::max(covered.height, 0);
  words_ = (width_ + 63) / 64;
  bits_.assign(static_cast<std::size_t>(words_) * height_, 0);
  if (image.width <= 0 || image.height <= 0 || width_ == 0 || height_ == 0) return;
  // Image pixel i spans [i * covered / size, (i + 1) * covered / size) of
  // the mask: from the mask pixel its start falls in to the one its end
  // reaches into, in whole numbers so that no edge is lost to rounding.
  const auto first = [](int i, int size, int over) {
    return static_cast<int>(static_cast<long long>(i) * over / size);
  };
  const auto last = [](int i, int size, int over) {
    return std::min(over - 1, static_cast<int>((static_cast<long long>(i + 1) * over - 1) / size));
  };
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* rowAlpha = image.pixels + static_cast<std::size_t>(y) * image.width * 4 + 3;
    // An image row overlaps one mask row, or two when it straddles their
    // boundary.
    for (int row = first(y, image.height, height_); row <= last(y, image.height, height_); ++row) {
      std::uint64_t* bits = &bits_[static_cast<std::size_t>(row) * words_];
      const std::uint8_t* alpha = rowAlpha;
      for (int x = 0; x < image.width; ++x, alpha += 4) {
        if (*alpha < minimumAlpha) continue;
        for (int column = first(x, image.width, width_); column <= last(x, image.width, width_);
             ++column) {
          bits[column / 64] |= std::uint64_t{1} << (column % 64);
        }
      }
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
      // Whole stretches of set bits at a time; a run that fills its word to
      // the end may go on in the next one.
      for (;;) {
        const int ones = std::countr_one(row[x / 64] >> (x % 64));
        x += ones;
        if (ones == 0 || x % 64 != 0 || x >= width_) break;
      }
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

std::size_t AlphaMask::Hash() const {
  // FNV-1a over the words: masks of one sprite set differ in many bits.
  std::uint64_t hash = 14695981039346656037ull ^ static_cast<std::uint64_t>(width_) << 32 ^
                       static_cast<std::uint64_t>(height_);
  for (const std::uint64_t word : bits_) hash = (hash ^ word) * 1099511628211ull;
  return static_cast<std::size_t>(hash);
}

}  // namespace dotwander
