// A composed frame at a monitor's fractional scale. The picture is composed
// at the smallest density of the sprite set at or above the scale (an
// 80 x 80 image of density 2 for 1.25) and shrunk to round(w * s) x
// round(h * s) image pixels (50 x 50) by averaging over each new pixel's
// exact footprint on the old ones: every old pixel counts by the part of
// it the new pixel covers. On premultiplied pixels such an average neither
// rings nor leaves a dark fringe, and no colour ends above its alpha.
// (bench/FrameBench.cpp measures it against sharper filters and against a
// compositor's bilinear shrinking of the 2x picture.)
#pragma once

#include <cstdint>
#include <vector>

#include "Geometry.h"

namespace dotwander {

// The image size of a picture covering `desktop` desktop pixels at
// `scale`: each side rounded to the nearest pixel, halves up (35 at 1.5
// gives 53).
PixelSize ResampledSize(PixelSize desktop, double scale);

class FrameResampler {
 public:
  // Resamples `source` (covering source.DesktopSize()) to `scale`; the view
  // points into the resampler and is valid until its next call. It keeps
  // the source's density, is not lasting and has `scale` set.
  FrameImageView Resample(const FrameImageView& source, double scale);

 private:
  // One axis: for each new pixel, the old pixels it covers and their
  // weights, which add up to exactly kOne.
  struct Tap {
    int first = 0;
    int count = 0;
    std::uint32_t weightsAt = 0;  // in weights
  };
  struct Axis {
    std::vector<Tap> taps;
    std::vector<std::uint32_t> weights;
  };
  static void BuildAxis(int from, int to, Axis& axis);

  Axis columns_;
  Axis rows_;
  std::vector<std::uint16_t> across_;  // the rows resampled across, 4 sums a pixel
  std::vector<std::uint32_t> down_;    // one new row's sums
  std::vector<std::uint8_t> pixels_;
};

}  // namespace dotwander
