// Which of the sprite set's densities a ladybug is drawn at on a monitor.
#pragma once

#include <cmath>

namespace dotwander {

// The set is drawn at 1, 2 and 3 image pixels per desktop pixel.
inline constexpr int kHighestSpriteDensity = 3;

// The smallest density at or above the monitor's scale, so that the
// picture is never enlarged on the screen (1.25 and 1.5 take 2); above 3,
// 3. A scale at or below 1, or none that makes sense, takes 1.
inline int SpriteDensityFor(double monitorScale) {
  if (!(monitorScale > 1.0)) return 1;
  if (monitorScale <= 2.0) return 2;
  return kHighestSpriteDensity;
}

// Ratios computed from dots per inch may land a hair beside a whole number
// (or beside 1.25); they count as it.
inline constexpr double kScaleSlack = 1e-6;

// The scale a ladybug's picture is drawn for on a monitor of
// `monitorScale`. Where the platform shows pictures at fractional scales
// (Platform::ShowsFractionalScales) and the scale lies strictly between 1
// and the highest density without being a whole number, it is the
// monitor's scale itself: the picture is composed at SpriteDensityFor and
// resampled down to it (render/FrameResampler.h). Otherwise it is
// SpriteDensityFor(monitorScale), the picture shown as composed.
inline double PictureScaleFor(double monitorScale, bool fractional) {
  const int density = SpriteDensityFor(monitorScale);
  if (!fractional || density == 1 || monitorScale >= kHighestSpriteDensity - kScaleSlack) {
    return density;
  }
  const double nearest = std::round(monitorScale);
  if (std::abs(monitorScale - nearest) <= kScaleSlack) return nearest;
  return monitorScale;
}

// Whether a picture scale is one of the densities, drawn as composed.
inline bool IsWholeScale(double scale) {
  return std::abs(scale - std::round(scale)) <= kScaleSlack;
}

}  // namespace dotwander
