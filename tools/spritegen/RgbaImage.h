// Pixel containers shared by the generator's stages.
#pragma once

#include <cstdint>
#include <vector>

namespace dotwander::spritegen {

// 8-bit red, green, blue, alpha per pixel, straight (not premultiplied)
// alpha, rows from the top: the form the PNG files store.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;  // 4 * width * height

  RgbaImage() = default;
  RgbaImage(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(4 * w * h), 0) {}
  std::uint8_t* At(int x, int y) { return &bytes[static_cast<std::size_t>(4 * (y * width + x))]; }
  const std::uint8_t* At(int x, int y) const {
    return &bytes[static_cast<std::size_t>(4 * (y * width + x))];
  }
  friend bool operator==(const RgbaImage&, const RgbaImage&) = default;
};

// A colour with premultiplied alpha in [0, 1]; compositing and resampling
// work in this form so that edges blend without dark fringes.
struct PremulColor {
  double r = 0, g = 0, b = 0, a = 0;

  // Paints `top` over this colour.
  void Under(const PremulColor& top) {
    const double keep = 1.0 - top.a;
    r = top.r + r * keep;
    g = top.g + g * keep;
    b = top.b + b * keep;
    a = top.a + a * keep;
  }
  static PremulColor FromStraight(double r, double g, double b, double a) {
    return {r * a, g * a, b * a, a};
  }
};

// A floating-point premultiplied image, the working form before quantising.
struct PremulImage {
  int width = 0;
  int height = 0;
  std::vector<PremulColor> pixels;

  PremulImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h)) {}
  PremulColor& At(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
  const PremulColor& At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y * width + x)];
  }
};

// Rounds to 8 bits and un-premultiplies. Fully transparent pixels carry
// black, so nothing hidden under them ever varies between runs.
RgbaImage Quantize(const PremulImage& image);

// The inverse of Quantize, for stages that start from stored 8-bit frames.
PremulImage ToPremul(const RgbaImage& image);

}  // namespace dotwander::spritegen
