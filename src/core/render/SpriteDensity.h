// Which of the sprite set's densities a ladybug is drawn at on a monitor.
#pragma once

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

}  // namespace dotwander
