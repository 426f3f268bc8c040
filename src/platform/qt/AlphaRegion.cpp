#include "AlphaRegion.h"

#include <algorithm>

namespace dotwander {
namespace {

bool SameRuns(const xcb_rectangle_t* a, const xcb_rectangle_t* b, std::size_t count) {
  return std::equal(a, a + count, b, [](const xcb_rectangle_t& x, const xcb_rectangle_t& y) {
    return x.x == y.x && x.width == y.width;
  });
}

}  // namespace

void BuildAlphaRegion(const FrameImageView& image, std::uint8_t minimumAlpha,
                      std::vector<xcb_rectangle_t>& rectangles) {
  rectangles.clear();
  std::size_t bandStart = 0;  // the rectangles of the band the next row may extend
  std::size_t bandCount = 0;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* alpha = image.pixels + static_cast<std::size_t>(y) * image.width * 4 + 3;
    const std::size_t rowStart = rectangles.size();
    for (int x = 0; x < image.width;) {
      if (alpha[x * 4] < minimumAlpha) {
        ++x;
        continue;
      }
      const int runStart = x;
      while (x < image.width && alpha[x * 4] >= minimumAlpha) ++x;
      rectangles.push_back({static_cast<std::int16_t>(runStart), static_cast<std::int16_t>(y),
                            static_cast<std::uint16_t>(x - runStart), 1});
    }
    const std::size_t rowCount = rectangles.size() - rowStart;
    const bool extendsBand = rowCount > 0 && rowCount == bandCount &&
                             rectangles[bandStart].y + rectangles[bandStart].height == y &&
                             SameRuns(&rectangles[bandStart], &rectangles[rowStart], rowCount);
    if (extendsBand) {
      for (std::size_t i = 0; i < bandCount; ++i) ++rectangles[bandStart + i].height;
      rectangles.resize(rowStart);
    } else {
      bandStart = rowStart;
      bandCount = rowCount;
    }
  }
}

bool SameRegion(const std::vector<xcb_rectangle_t>& a, const std::vector<xcb_rectangle_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const xcb_rectangle_t& x, const xcb_rectangle_t& y) {
                      return x.x == y.x && x.y == y.y && x.width == y.width && x.height == y.height;
                    });
}

}  // namespace dotwander
