/*
 * Derives a small orange frame from a big red one. MakeSmallFrame converts to premultiplied
 * colour, averages the pixels down, shifts the reds and rounds back to 8 bits. Averaging uses
 * premultiplied values, while the hue shift divides the alpha out and works in HSV, since hue and
 * saturation describe the straight colour.
 */
#include "SmallVariant.h"

#include <algorithm>
#include <cmath>

#include "Geometry.h"

namespace dotwander::spritegen {
namespace {

// The shell colours of the two sizes as hue (degrees), saturation, value.
struct Hsv {
  double h, s, v;
};

// The largest channel selects the base hue and the other two the offset from it. Greys and black
// have no hue and return hue 0 with saturation 0.
Hsv ToHsv(double r, double g, double b) {
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  const double delta = max - min;
  Hsv out{0, max > 0 ? delta / max : 0, max};
  if (delta <= 0) return out;
  if (max == r) {
    // Adding 6 before fmod keeps hues just below red positive: a quotient of -0.1 becomes 5.9, or
    // 354 degrees.
    out.h = 60.0 * std::fmod((g - b) / delta + 6.0, 6.0);
  } else if (max == g) {
    out.h = 60.0 * ((b - r) / delta + 2.0);
  } else {
    out.h = 60.0 * ((r - g) / delta + 4.0);
  }
  return out;
}

void FromHsv(const Hsv& c, double& r, double& g, double& b) {
  // Accepts hues from -360 upwards, so callers may add to a hue without wrapping it first.
  const double h = std::fmod(c.h + 360.0, 360.0) / 60.0;
  const double chroma = c.v * c.s;
  const double x = chroma * (1.0 - std::abs(std::fmod(h, 2.0) - 1.0));
  const double m = c.v - chroma;
  double rr = 0, gg = 0, bb = 0;
  if (h < 1) {
    rr = chroma, gg = x;
  } else if (h < 2) {
    rr = x, gg = chroma;
  } else if (h < 3) {
    gg = chroma, bb = x;
  } else if (h < 4) {
    gg = x, bb = chroma;
  } else if (h < 5) {
    rr = x, bb = chroma;
  } else {
    rr = chroma, bb = x;
  }
  r = rr + m, g = gg + m, b = bb + m;
}

// Hue comes to about 2.9 degrees here and 28.2 for the orange, a turn of about 25.3.
const Hsv kRed = ToHsv(242 / 255.0, 44 / 255.0, 34 / 255.0);
const Hsv kOrange = ToHsv(246 / 255.0, 124 / 255.0, 16 / 255.0);

double HueDistance(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  // Goes the short way round the circle: 350 and 10 are 20 apart, not 340.
  return std::min(d, 360.0 - d);
}

}  // namespace

PremulImage ScaleDownByArea(const PremulImage& source, int width, int height) {
  PremulImage out(width, height);
  const double sx = static_cast<double>(source.width) / width;
  const double sy = static_cast<double>(source.height) / height;
  for (int y = 0; y < height; ++y) {
    const double top = y * sy, bottom = (y + 1) * sy;
    for (int x = 0; x < width; ++x) {
      const double left = x * sx, right = (x + 1) * sx;
      PremulColor sum;
      // From 40 to 35 pixels each step is 8/7. Target pixel 1 spans 1.143 to 2.286, taking 0.857
      // of source pixel 1 and 0.286 of pixel 2. The bound on the source size guards against a last
      // edge rounded slightly too far.
      for (int j = static_cast<int>(top); j < bottom && j < source.height; ++j) {
        const double wy = std::min<double>(bottom, j + 1) - std::max<double>(top, j);
        for (int i = static_cast<int>(left); i < right && i < source.width; ++i) {
          const double w = wy * (std::min<double>(right, i + 1) - std::max<double>(left, i));
          const PremulColor& c = source.At(i, j);
          sum.r += w * c.r;
          sum.g += w * c.g;
          sum.b += w * c.b;
          sum.a += w * c.a;
        }
      }
      const double area = sx * sy;
      out.At(x, y) = {sum.r / area, sum.g / area, sum.b / area, sum.a / area};
    }
  }
  return out;
}

void RecolourShellToOrange(PremulImage& image) {
  for (PremulColor& c : image.pixels) {
    // A clear pixel has no colour to recover, and dividing by its alpha would be a division by
    // zero.
    if (c.a <= 0) continue;
    const Hsv hsv = ToHsv(c.r / c.a, c.g / c.a, c.b / c.a);
    // Every red hue turns fully, also where the shell's edge or glint mixes
    // red with black, white or the grey legs: turning the hue of a mix turns
    // only its coloured part, and greys have too little colour to change.
    const double weight = 1.0 - SmoothStep(25.0, 45.0, HueDistance(hsv.h, kRed.h));
    if (weight <= 0) continue;
    // The weight fades the change: at 1 the saturation grows by about 1.088, and near 0 the
    // factors approach 1, so no edge shows. Greys have hue 0 and count as near red, but their
    // saturation of 0 stays 0 when multiplied. A hue pushed past 360 is wrapped by FromHsv.
    const Hsv turned = {hsv.h + weight * (kOrange.h - kRed.h),
                        std::min(1.0, hsv.s * std::pow(kOrange.s / kRed.s, weight)),
                        std::min(1.0, hsv.v * std::pow(kOrange.v / kRed.v, weight))};
    double r = 0, g = 0, b = 0;
    FromHsv(turned, r, g, b);
    c = PremulColor::FromStraight(r, g, b, c.a);
  }
}

// Multiplying first matters in integers, as 7 / 8 alone would be 0. Sides not divisible by 8 round
// down: 41 gives 35.
int SmallSide(int bigSide) { return bigSide * 7 / 8; }

RgbaImage MakeSmallFrame(const RgbaImage& big) {
  PremulImage small = ScaleDownByArea(ToPremul(big), SmallSide(big.width), SmallSide(big.height));
  RecolourShellToOrange(small);
  return Quantize(small);
}

}  // namespace dotwander::spritegen
