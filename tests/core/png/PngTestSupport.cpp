/*
 * Builds test pictures from the caller's random generator, whose state moves on with each call, so
 * the order of calls decides which picture comes out.
 */
#include "core/png/PngTestSupport.h"

namespace dotwander::pngtest {

pngwrite::Image RandomImage(std::mt19937& random, int width, int height, int colorType) {
  pngwrite::Image image;
  image.width = width;
  image.height = height;
  image.colorType = colorType;
  image.filters = {pngwrite::kBestFilter};
  const int bpp = pngwrite::SamplesPerPixel(colorType);
  const int paletteEntries = 1 + static_cast<int>(random() % 256);
  if (colorType == 3) {
    for (int i = 0; i < 3 * paletteEntries; ++i) {
      image.palette.push_back(static_cast<std::uint8_t>(random()));
    }
    // The alpha table may be empty or shorter than the palette but never longer, as tRNS requires.
    if (random() % 2) image.paletteAlpha.resize(random() % (paletteEntries + 1), 0x80);
  }
  const int noise = 1 + static_cast<int>(random() % 64);
  std::uniform_int_distribution<int> byte(0, 255);
  int base[4] = {byte(random), byte(random), byte(random), byte(random)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool flat = (x / 7 + y / 5) % 3 == 0;
      for (int s = 0; s < bpp; ++s) {
        int v =
            base[s] + (flat ? 0 : x * (s + 1) + y * (3 - s) + static_cast<int>(random() % noise));
        // Keeps every index inside the palette: with 10 entries, 257 becomes 7.
        if (colorType == 3) v %= paletteEntries;
        image.samples.push_back(static_cast<std::uint8_t>(v));
      }
    }
  }
  return image;
}

}  // namespace dotwander::pngtest
