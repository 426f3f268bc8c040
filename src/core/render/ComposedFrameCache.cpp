/*
 * Keeps copies of composed images and answers lookups with views into those copies. Store picks
 * one byte counter, that of the image's density or, when its scale is above 0, that of the scale,
 * and drops the image if the counter's limit would be passed. Nothing is evicted, so a view from
 * Find stays good for the cache's life, and a caller must look again after Store to learn whether
 * the image was kept.
 */
#include "render/ComposedFrameCache.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace dotwander {

namespace {

// An image's density as an index of the per-density figures.
std::size_t DensityIndex(int density) {
  // Densities out of range share the end entries: 0 counts as 1, and one above the highest counts
  // as the highest.
  return static_cast<std::size_t>(std::clamp(density, 1, kHighestSpriteDensity) - 1);
}

}  // namespace

ComposedFrameCache::ComposedFrameCache(std::size_t byteLimitPerDensity)
    : byteLimitPerDensity_(byteLimitPerDensity) {}

std::optional<FrameImageView> ComposedFrameCache::Find(const std::uint8_t* frame,
                                                       const std::uint8_t* shade,
                                                       double scale) const {
  const auto found = images_.find({frame, shade, scale});
  if (found == images_.end()) return std::nullopt;
  const Image& image = found->second;
  return FrameImageView{image.width, image.height, image.pixels.data(), image.density,
                        true,        image.index,  image.scale};
}

void ComposedFrameCache::Store(const std::uint8_t* frame, const std::uint8_t* shade,
                               const FrameImageView& image) {
  const std::size_t bytes =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  const std::size_t limit = image.scale > 0 ? ByteLimitAtScale() : ByteLimit(image.density);
  std::size_t* counted = &storedBytes_[DensityIndex(image.density)];
  if (image.scale > 0) {
    auto scale = std::find_if(storedBytesAtScale_.begin(), storedBytesAtScale_.end(),
                              [&](const auto& entry) { return entry.first == image.scale; });
    if (scale == storedBytesAtScale_.end()) {
      // The new entry may move the others, so the counter's address is taken only after it.
      storedBytesAtScale_.emplace_back(image.scale, 0);
      scale = storedBytesAtScale_.end() - 1;
    }
    counted = &scale->second;
  }
  std::size_t& stored = *counted;
  // Subtracting the smaller of the two keeps the unsigned difference from wrapping. With a limit
  // of 100 and 90 stored, 10 bytes still fit and 11 are dropped.
  if (bytes > limit - std::min(limit, stored)) return;
  const auto [slot, added] = images_.try_emplace(Key{frame, shade, image.scale});
  // A key already held keeps its first image and is not counted twice.
  if (!added) return;
  // Map nodes stay put when the table grows, so pixel pointers handed out earlier survive later
  // insertions.
  slot->second = {image.width, image.height, image.density,
                  image.scale, kept_++,      {image.pixels, image.pixels + bytes}};
  stored += bytes;
}

std::size_t ComposedFrameCache::StoredBytes() const {
  std::size_t bytes = std::accumulate(storedBytes_.begin(), storedBytes_.end(), std::size_t{0});
  for (const auto& [scale, stored] : storedBytesAtScale_) bytes += stored;
  return bytes;
}

std::size_t ComposedFrameCache::StoredBytesAtScale(double scale) const {
  for (const auto& [kept, stored] : storedBytesAtScale_) {
    if (kept == scale) return stored;
  }
  return 0;
}

std::size_t ComposedFrameCache::StoredBytes(int density) const {
  return storedBytes_[DensityIndex(density)];
}

std::size_t ComposedFrameCache::ByteLimit(int /*density*/) const { return byteLimitPerDensity_; }

std::size_t ComposedFrameCache::ByteLimitAtScale() const {
  return byteLimitPerDensity_ + byteLimitPerDensity_ / 2;
}

std::size_t ComposedFrameCache::KeyHash::operator()(const Key& key) const {
  const std::hash<const std::uint8_t*> hash;
  return hash(key.frame) ^ (hash(key.shade) * 0x9e3779b97f4a7c15u) ^
         (std::hash<double>{}(key.scale) * 0xc2b2ae3d27d4eb4fu);
}

}  // namespace dotwander
