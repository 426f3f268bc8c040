#include "render/ComposedFrameCache.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace dotwander {

namespace {

// An image's density as an index of the per-density figures.
std::size_t DensityIndex(int density) {
  return static_cast<std::size_t>(std::clamp(density, 1, kHighestSpriteDensity) - 1);
}

}  // namespace

ComposedFrameCache::ComposedFrameCache(std::size_t byteLimitPerDensity)
    : byteLimitPerDensity_(byteLimitPerDensity) {}

std::optional<FrameImageView> ComposedFrameCache::Find(const std::uint8_t* frame,
                                                       const std::uint8_t* shade) const {
  const auto found = images_.find({frame, shade});
  if (found == images_.end()) return std::nullopt;
  const Image& image = found->second;
  return FrameImageView{image.width,   image.height, image.pixels.data(),
                        image.density, true,         image.index};
}

void ComposedFrameCache::Store(const std::uint8_t* frame, const std::uint8_t* shade,
                               const FrameImageView& image) {
  const std::size_t bytes =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  const std::size_t limit = ByteLimit(image.density);
  std::size_t& stored = storedBytes_[DensityIndex(image.density)];
  if (bytes > limit - std::min(limit, stored)) return;
  const auto [slot, added] = images_.try_emplace(Key{frame, shade});
  if (!added) return;
  slot->second = {
      image.width, image.height, image.density, kept_++, {image.pixels, image.pixels + bytes}};
  stored += bytes;
}

std::size_t ComposedFrameCache::StoredBytes() const {
  return std::accumulate(storedBytes_.begin(), storedBytes_.end(), std::size_t{0});
}

std::size_t ComposedFrameCache::StoredBytes(int density) const {
  return storedBytes_[DensityIndex(density)];
}

std::size_t ComposedFrameCache::ByteLimit(int /*density*/) const { return byteLimitPerDensity_; }

std::size_t ComposedFrameCache::KeyHash::operator()(const Key& key) const {
  const std::hash<const std::uint8_t*> hash;
  return hash(key.frame) ^ (hash(key.shade) * 0x9e3779b97f4a7c15u);
}

}  // namespace dotwander
