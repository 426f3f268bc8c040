#include "x11/ShapedFrame.h"

#include <algorithm>
#include <cstring>

namespace dotwander {

void ToShapedFrame(std::span<const std::uint8_t> premultiplied, std::vector<std::uint8_t>& out) {
  out.resize(premultiplied.size());
  const std::uint8_t* in = premultiplied.data();
  std::uint8_t* to = out.data();
  // A ladybug's pixels are nearly all clear or opaque, and an opaque one is
  // its own colour: the division is for the edge only.
  for (std::size_t i = 0; i < premultiplied.size(); i += 4) {
    const unsigned alpha = in[i + 3];
    if (alpha == 255) {
      std::memcpy(to + i, in + i, 4);
    } else if (alpha < kShapedAlphaThreshold) {
      std::memset(to + i, 0, 4);
    } else {
      for (std::size_t c = 0; c < 3; ++c) {
        const unsigned colour = (in[i + c] * 255u + alpha / 2) / alpha;
        to[i + c] = static_cast<std::uint8_t>(std::min(colour, 255u));
      }
      to[i + 3] = 255;
    }
  }
}

}  // namespace dotwander
