// A frame as a shaped window shows it. Without a compositing manager a pixel
// is either shown or not, over nothing: colour is shown without the
// premultiplication, which would otherwise darken the half-transparent edge
// as if it lay over black.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dotwander {

// The outline keeps the pixels that are at least half opaque.
inline constexpr std::uint8_t kShapedAlphaThreshold = 128;

// `premultiplied` holds blue-green-red-alpha pixels; `out` gets the colour
// of each pixel inside the outline at full alpha, and zero outside it.
void ToShapedFrame(std::span<const std::uint8_t> premultiplied, std::vector<std::uint8_t>& out);
inline void ToShapedFrame(const std::vector<std::uint8_t>& premultiplied,
                          std::vector<std::uint8_t>& out) {
  ToShapedFrame(std::span<const std::uint8_t>(premultiplied), out);
}

}  // namespace dotwander
