// Composed images of the sprite set's frames, kept for reuse. A ladybug
// shows the same few hundred frames under one of a few shades for as long
// as it lives, and composing one afresh (inflate, unfilter, shade,
// premultiply) was over half the program's CPU time on each tick.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Geometry.h"
#include "render/SpriteDensity.h"

namespace dotwander {

class ComposedFrameCache {
 public:
  // Stops storing images of a density once they would take more than
  // `byteLimitPerDensity` bytes; what it holds stays valid for the cache's
  // life. Each density has the same limit: its images grow with the square
  // of the density, and the memory they may take must not. Images
  // resampled to a fractional scale (FrameImageView::scale) are kept under
  // a limit of their own for each such scale (ByteLimitAtScale), apart
  // from the density they were composed at.
  explicit ComposedFrameCache(std::size_t byteLimitPerDensity);
  ComposedFrameCache(const ComposedFrameCache&) = delete;
  ComposedFrameCache& operator=(const ComposedFrameCache&) = delete;

  // The stored image of the frame whose picture starts at `frame` under the
  // shade whose picture starts at `shade` (null: no shade). Both are the
  // sprite set's bytes, which live as long as the program, and differ
  // between densities. `scale` 0 finds the image as composed; a fractional
  // scale finds the one resampled to it.
  std::optional<FrameImageView> Find(const std::uint8_t* frame, const std::uint8_t* shade,
                                     double scale = 0) const;
  // Keeps a copy of `image` for Find if the limit of its density (or of
  // its scale, for a resampled image) allows it.
  void Store(const std::uint8_t* frame, const std::uint8_t* shade, const FrameImageView& image);

  std::size_t StoredBytes() const;
  // What the images shown as composed at `density` take.
  std::size_t StoredBytes(int density) const;
  // What the images resampled to the fractional `scale` take.
  std::size_t StoredBytesAtScale(double scale) const;
  std::size_t ByteLimit(int density) const;
  // What the images resampled to each fractional scale may take: half as
  // much again as a density, so that with the default limit (6 MiB, 9
  // here) every frame of 1.25 (4.6 MiB), 1.5 (6.6 MiB) and 1.75 (8.9 MiB)
  // is kept: resampling one afresh costs some ten times composing it
  // (bench/FrameBench.cpp), and with a tenth of 1.75's frames left out the
  // program took twice the CPU of 1x per tick.
  std::size_t ByteLimitAtScale() const;

 private:
  struct Image {
    int width;
    int height;
    int density;
    double scale;
    std::uint32_t index;  // in the order kept, over every density
    std::vector<std::uint8_t> pixels;
  };
  struct Key {
    const std::uint8_t* frame;
    const std::uint8_t* shade;
    double scale;  // 0: as composed
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };

  std::size_t byteLimitPerDensity_;
  std::array<std::size_t, kHighestSpriteDensity> storedBytes_{};
  // Each fractional scale kept so far and what its images take; a desktop
  // has a few at most.
  std::vector<std::pair<double, std::size_t>> storedBytesAtScale_;
  std::unordered_map<Key, Image, KeyHash> images_;
  std::uint32_t kept_ = 0;
};

}  // namespace dotwander
