// The per-pixel arithmetic of a composition: shade the colour, then
// premultiply it by the frame's alpha, one row at a time.
#pragma once

#include <cstdint>

namespace dotwander {

// Composes `width` pixels. `rgba` holds the frame's samples (red, green,
// blue, straight alpha). `shadeRgba`, when not null, holds the shade's
// samples for the first `shadedCount` pixels (at most `width`); the others
// are not shaded. Writes blue, green, red premultiplied by alpha, and the
// frame's alpha, to `bgra`, which must not overlap the inputs.
void ComposeRow(const std::uint8_t* rgba, const std::uint8_t* shadeRgba, int shadedCount, int width,
                std::uint8_t* bgra);

// The same, one pixel at a time: the plain statement of the arithmetic,
// and the fallback where there are no vector instructions.
void ComposeRowByPixel(const std::uint8_t* rgba, const std::uint8_t* shadeRgba, int shadedCount,
                       int width, std::uint8_t* bgra);

}  // namespace dotwander
