#include "RgbaImage.h"

#include <algorithm>
#include <cmath>

namespace dotwander::spritegen {
namespace {

std::uint8_t ToByte(double unit) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255.0));
}

}  // namespace

RgbaImage Quantize(const PremulImage& image) {
  RgbaImage out(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const PremulColor& c = image.At(x, y);
      std::uint8_t* p = out.At(x, y);
      p[3] = ToByte(c.a);
      if (p[3] == 0) continue;  // stays black
      // Divide by the stored alpha, not the exact one, so that a decoder
      // premultiplying again lands nearest to the intended colour.
      const double a = p[3] / 255.0;
      p[0] = ToByte(c.r / a);
      p[1] = ToByte(c.g / a);
      p[2] = ToByte(c.b / a);
    }
  }
  return out;
}

PremulImage ToPremul(const RgbaImage& image) {
  PremulImage out(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.At(x, y);
      out.At(x, y) =
          PremulColor::FromStraight(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0);
    }
  }
  return out;
}

}  // namespace dotwander::spritegen
