#include "render/FrameResampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace dotwander {

namespace {

// Weights are fractions of 2^14. A sum across (at most 255 * 2^14) is kept
// to 1/256 of a level, in 16 bits; a sum of those down is then at most
// 255 * 2^22, within 32 bits, so the down pass runs over whole rows at once.
constexpr int kWeightBits = 14;
constexpr std::uint32_t kOne = 1u << kWeightBits;
constexpr int kAcrossShift = kWeightBits - 8;
constexpr int kDownShift = 8 + kWeightBits;

int Side(int desktop, double scale) {
  return std::max(1, static_cast<int>(std::floor(desktop * scale + 0.5)));
}

}  // namespace

PixelSize ResampledSize(PixelSize desktop, double scale) {
  return {Side(desktop.width, scale), Side(desktop.height, scale)};
}

void FrameResampler::BuildAxis(int from, int to, Axis& axis) {
  axis.taps.assign(static_cast<std::size_t>(to), {});
  axis.weights.clear();
  // New pixel i covers old pixels from i * from / to to (i + 1) * from / to.
  // In units of 1 / to of an old pixel everything is whole: new pixel i
  // covers [i * from, (i + 1) * from), old pixel j is [j * to, (j + 1) * to).
  for (int i = 0; i < to; ++i) {
    const std::int64_t start = std::int64_t{i} * from;
    const std::int64_t end = start + from;
    const int first = static_cast<int>(start / to);
    const int last = static_cast<int>((end - 1) / to);
    Tap& tap = axis.taps[static_cast<std::size_t>(i)];
    tap.first = first;
    tap.count = last - first + 1;
    tap.weightsAt = static_cast<std::uint32_t>(axis.weights.size());
    // Each weight rounded from its exact share; the largest takes what
    // rounding left over, so that they add up to kOne exactly.
    std::uint32_t sum = 0;
    std::size_t largest = axis.weights.size();
    std::uint32_t largestWeight = 0;
    for (int j = first; j <= last; ++j) {
      const std::int64_t overlap =
          std::min(end, std::int64_t{j + 1} * to) - std::max(start, std::int64_t{j} * to);
      const auto weight = static_cast<std::uint32_t>((overlap * kOne + from / 2) / from);
      if (weight > largestWeight) {
        largestWeight = weight;
        largest = axis.weights.size();
      }
      axis.weights.push_back(weight);
      sum += weight;
    }
    axis.weights[largest] += kOne - sum;
  }
}

FrameImageView FrameResampler::Resample(const FrameImageView& source, double scale) {
  const PixelSize size = ResampledSize(source.DesktopSize(), scale);
  const int width = size.width;
  const int height = size.height;
  BuildAxis(source.width, width, columns_);
  BuildAxis(source.height, height, rows_);

  // Across: each old row to the new width, in sums of weighted samples.
  across_.resize(static_cast<std::size_t>(source.height) * width * 4);
  for (int y = 0; y < source.height; ++y) {
    const std::uint8_t* in = source.pixels + static_cast<std::size_t>(y) * source.width * 4;
    std::uint16_t* out = across_.data() + static_cast<std::size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      const Tap& tap = columns_.taps[static_cast<std::size_t>(x)];
      const std::uint32_t* weight = columns_.weights.data() + tap.weightsAt;
      const std::uint8_t* pixel = in + static_cast<std::size_t>(tap.first) * 4;
      std::uint32_t b = 0, g = 0, r = 0, a = 0;
      for (int k = 0; k < tap.count; ++k, pixel += 4) {
        b += pixel[0] * weight[k];
        g += pixel[1] * weight[k];
        r += pixel[2] * weight[k];
        a += pixel[3] * weight[k];
      }
      // Rounded alike, so a colour at or below its alpha stays so.
      constexpr std::uint32_t kHalf = 1u << (kAcrossShift - 1);
      out[4 * x + 0] = static_cast<std::uint16_t>((b + kHalf) >> kAcrossShift);
      out[4 * x + 1] = static_cast<std::uint16_t>((g + kHalf) >> kAcrossShift);
      out[4 * x + 2] = static_cast<std::uint16_t>((r + kHalf) >> kAcrossShift);
      out[4 * x + 3] = static_cast<std::uint16_t>((a + kHalf) >> kAcrossShift);
    }
  }

  // Down: the new rows from those sums, a whole row at a time, rounded at
  // the end. Every channel is the same weighted sum of its samples, so a
  // colour at or below its alpha in every old pixel stays at or below it.
  pixels_.resize(static_cast<std::size_t>(width) * height * 4);
  const std::size_t rowSums = static_cast<std::size_t>(width) * 4;
  down_.resize(rowSums);
  constexpr std::uint32_t kHalf = 1u << (kDownShift - 1);
  for (int y = 0; y < height; ++y) {
    const Tap& tap = rows_.taps[static_cast<std::size_t>(y)];
    const std::uint32_t* weight = rows_.weights.data() + tap.weightsAt;
    std::uint32_t* sums = down_.data();
    std::fill(down_.begin(), down_.end(), kHalf);
    for (int k = 0; k < tap.count; ++k) {
      const std::uint16_t* in = across_.data() + static_cast<std::size_t>(tap.first + k) * rowSums;
      const std::uint32_t w = weight[k];
      for (std::size_t i = 0; i < rowSums; ++i) sums[i] += in[i] * w;
    }
    std::uint8_t* out = pixels_.data() + static_cast<std::size_t>(y) * rowSums;
    for (std::size_t i = 0; i < rowSums; ++i) {
      out[i] = static_cast<std::uint8_t>(sums[i] >> kDownShift);
    }
  }

  FrameImageView view;
  view.width = width;
  view.height = height;
  view.pixels = pixels_.data();
  view.density = source.density;
  view.scale = scale;
  return view;
}

}  // namespace dotwander
