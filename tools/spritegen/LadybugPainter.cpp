#include "LadybugPainter.h"

#include <array>
#include <cmath>
#include <vector>

#include "Geometry.h"

namespace dotwander::spritegen {
namespace {

// 8 x 8 samples per 1x pixel: thin legs keep an even weight at every
// angle. A denser picture needs fewer per image pixel for the same.
constexpr int kSamplesPerAxisAt1x = 8;

int SamplesPerAxis(int density) { return (kSamplesPerAxisAt1x + density - 1) / density; }

struct Rgb {
  double r, g, b;
};
constexpr Rgb kShellRed = {242 / 255.0, 44 / 255.0, 34 / 255.0};
constexpr Rgb kSpotBlack = {24 / 255.0, 18 / 255.0, 20 / 255.0};
constexpr Rgb kHeadBlack = {16 / 255.0, 14 / 255.0, 16 / 255.0};
constexpr Rgb kLimbDark = {60 / 255.0, 52 / 255.0, 52 / 255.0};
constexpr Rgb kSeamDark = {70 / 255.0, 6 / 255.0, 6 / 255.0};
constexpr Rgb kWhite = {1.0, 1.0, 1.0};

// The shell (both wing cases together) around the model's origin.
constexpr double kShellHalfLength = 9.4;
constexpr double kShellHalfWidth = 8.2;
// The middle of shell and head together: the point that stays where the
// placement puts it, whichever way the bug faces.
constexpr double kBodyCentreX = 1.0;
// Head and the plate behind it, partly under the shell's front edge.
constexpr Vec2 kHeadCentre = {9.6, 0.0};
constexpr double kHeadHalfLength = 3.6;
constexpr double kHeadHalfWidth = 4.2;
constexpr std::array<Vec2, 2> kEyes = {{{11.8, 2.2}, {11.8, -2.2}}};
constexpr double kEyeRadius = 0.8;

struct Spot {
  Vec2 centre;
  double radius;
};
// Seven spots, mirror-symmetric about the centre line so that they never
// pull the drawn body off its axis.
constexpr std::array<Spot, 7> kSpots = {{
    {{6.9, 0.0}, 1.6},
    {{3.2, 4.8}, 1.35},
    {{3.2, -4.8}, 1.35},
    {{-1.7, 3.2}, 1.5},
    {{-1.7, -3.2}, 1.5},
    {{-5.7, 4.6}, 1.2},
    {{-5.7, -4.6}, 1.2},
}};
constexpr double kSeamHalfWidth = 0.32;

// The gloss sits where light from the upper left would glint, so it keeps
// its place on screen whichever way the bug faces. Offsets in model units.
constexpr Vec2 kGlintOffset = {-3.4, -3.6};
constexpr double kGlintLong = 2.1, kGlintShort = 1.1;

constexpr double kLegRadius = 0.55;
constexpr double kAntennaRadius = 0.38;
constexpr double kAntennaClubRadius = 0.62;

// Shadow: the silhouette moved down and right, blurred, faint.
constexpr Vec2 kShadowOffsetPixels = {0.9, 1.1};
constexpr double kShadowBlurSigmaPixels = 1.0;
constexpr double kShadowOpacity = 0.42;

class Scene {
 public:
  Scene(const Placement& placement, const BugPose& pose) : placement_(placement), pose_(pose) {
    const double angle = placement.facingDegrees * kPi / 180.0;
    cos_ = std::cos(angle);
    sin_ = std::sin(angle);
    const double minRadius = placement.minStrokePixels / (2.0 * placement.scale);
    legRadius_ = std::max(kLegRadius, minRadius);
    antennaRadius_ = std::max(kAntennaRadius, minRadius);
  }

  // Colour of the bug at a screen point (pixels), premultiplied.
  PremulColor At(double sx, double sy) const {
    const Vec2 offset = {(sx - placement_.centreX) / placement_.scale,
                         (sy - placement_.centreY) / placement_.scale};
    const Vec2 p = {kBodyCentreX + offset.x * cos_ + offset.y * sin_,
                    -offset.x * sin_ + offset.y * cos_};
    PremulColor colour;
    if (OnLimb(p)) colour.Under(Opaque(kLimbDark));
    if (EllipseRadius(p, kHeadCentre, kHeadHalfLength, kHeadHalfWidth) < 1.0) {
      colour.Under(Opaque(OnEye(p) ? kWhite : kHeadBlack));
    }
    const double shellRadius = EllipseRadius(p, {0, 0}, kShellHalfLength, kShellHalfWidth);
    if (shellRadius < 1.0) colour.Under(Shell(p, offset, shellRadius));
    return colour;
  }

 private:
  static PremulColor Opaque(Rgb c) { return {c.r, c.g, c.b, 1.0}; }

  bool OnLimb(Vec2 p) const {
    for (const Limb& leg : pose_.legs) {
      if (DistanceToSegment(p, leg.hip, leg.knee) < legRadius_ * 1.15 ||
          DistanceToSegment(p, leg.knee, leg.foot) < legRadius_) {
        return true;
      }
    }
    for (const Limb& antenna : pose_.antennae) {
      if (DistanceToSegment(p, antenna.hip, antenna.knee) < antennaRadius_ ||
          DistanceToSegment(p, antenna.knee, antenna.foot) < antennaRadius_ ||
          Length(p - antenna.foot) < std::max(kAntennaClubRadius, antennaRadius_ * 1.3)) {
        return true;
      }
    }
    return false;
  }

  static bool OnEye(Vec2 p) {
    for (Vec2 eye : kEyes) {
      if (Length(p - eye) < kEyeRadius) return true;
    }
    return false;
  }

  PremulColor Shell(Vec2 p, Vec2 screenOffset, double radius) const {
    // A dome: full colour on top, darker towards the rim.
    const double rim = 1.0 - 0.24 * SmoothStep(0.74, 1.0, radius);
    PremulColor colour = Opaque({kShellRed.r * rim, kShellRed.g * rim, kShellRed.b * rim});
    for (const Spot& spot : kSpots) {
      if (Length(p - spot.centre) < spot.radius * placement_.spotScale) colour = Opaque(kSpotBlack);
    }
    if (placement_.drawSeam && std::abs(p.y) < kSeamHalfWidth &&
        p.x < kHeadCentre.x - kHeadHalfLength + 1.0) {
      colour.Under(PremulColor::FromStraight(kSeamDark.r, kSeamDark.g, kSeamDark.b, 0.85));
    }
    // The glint, a soft ellipse leaning along the light's diagonal.
    const Vec2 g = screenOffset - kGlintOffset;
    const double along = (g.x - g.y) / std::sqrt(2.0);
    const double across = (g.x + g.y) / std::sqrt(2.0);
    const double glint = std::sqrt((along / kGlintLong) * (along / kGlintLong) +
                                   (across / kGlintShort) * (across / kGlintShort));
    const double glintAlpha = 0.92 * (1.0 - SmoothStep(0.45, 1.0, glint));
    if (glintAlpha > 0) colour.Under(PremulColor::FromStraight(1, 1, 1, glintAlpha));
    return colour;
  }

  const Placement& placement_;
  const BugPose& pose_;
  double cos_ = 1, sin_ = 0;
  double legRadius_ = kLegRadius, antennaRadius_ = kAntennaRadius;
};

// Averages SamplesPerAxis^2 samples over each pixel, the scene moved by
// `shift` pixels.
PremulImage Supersample(const Scene& scene, const Placement& placement, Vec2 shift) {
  PremulImage image(placement.width, placement.height);
  const int samplesPerAxis = SamplesPerAxis(placement.density);
  const double weight = 1.0 / (samplesPerAxis * samplesPerAxis);
  for (int y = 0; y < placement.height; ++y) {
    for (int x = 0; x < placement.width; ++x) {
      PremulColor sum;
      for (int j = 0; j < samplesPerAxis; ++j) {
        for (int i = 0; i < samplesPerAxis; ++i) {
          const PremulColor c = scene.At(x + (i + 0.5) / samplesPerAxis - shift.x,
                                         y + (j + 0.5) / samplesPerAxis - shift.y);
          sum.r += c.r;
          sum.g += c.g;
          sum.b += c.b;
          sum.a += c.a;
        }
      }
      image.At(x, y) = {sum.r * weight, sum.g * weight, sum.b * weight, sum.a * weight};
    }
  }
  return image;
}

// Separable Gaussian blur of the alpha plane; what leaves the image is lost.
std::vector<double> BlurAlpha(const PremulImage& image, double sigma) {
  const int radius = static_cast<int>(std::ceil(3.0 * sigma));
  std::vector<double> kernel;
  double total = 0;
  for (int i = -radius; i <= radius; ++i) {
    kernel.push_back(std::exp(-(i * i) / (2.0 * sigma * sigma)));
    total += kernel.back();
  }
  for (double& k : kernel) k /= total;
  const int w = image.width, h = image.height;
  std::vector<double> rows(static_cast<std::size_t>(w * h), 0.0), out(rows.size(), 0.0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double sum = 0;
      for (int i = -radius; i <= radius; ++i) {
        const int xx = x + i;
        if (xx >= 0 && xx < w)
          sum += kernel[static_cast<std::size_t>(i + radius)] * image.At(xx, y).a;
      }
      rows[static_cast<std::size_t>(y * w + x)] = sum;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double sum = 0;
      for (int i = -radius; i <= radius; ++i) {
        const int yy = y + i;
        if (yy >= 0 && yy < h) {
          sum += kernel[static_cast<std::size_t>(i + radius)] *
                 rows[static_cast<std::size_t>(yy * w + x)];
        }
      }
      out[static_cast<std::size_t>(y * w + x)] = sum;
    }
  }
  return out;
}

}  // namespace

PremulImage PaintLadybug(const Placement& placement, const BugPose& pose) {
  const Scene scene(placement, pose);
  const double density = placement.density;
  const double shadowScale = std::min(1.0, placement.scale / density);
  const PremulImage silhouette =
      Supersample(scene, placement, density * shadowScale * kShadowOffsetPixels);
  const std::vector<double> shadow =
      BlurAlpha(silhouette, density * kShadowBlurSigmaPixels * std::max(0.6, shadowScale));
  PremulImage image = Supersample(scene, placement, {0, 0});
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      PremulColor composed = {
          0, 0, 0, kShadowOpacity * shadow[static_cast<std::size_t>(y * image.width + x)]};
      composed.Under(image.At(x, y));
      image.At(x, y) = composed;
    }
  }
  return image;
}

}  // namespace dotwander::spritegen
