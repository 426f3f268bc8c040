#include "render/ComposedFrameCache.h"

#include <algorithm>
#include <functional>

namespace dotwander {

ComposedFrameCache::ComposedFrameCache(std::size_t byteLimit) : byteLimit_(byteLimit) {}

std::optional<FrameImageView> ComposedFrameCache::Find(const std::uint8_t* frame,
                                                       const std::uint8_t* shade) const {
  const auto found = images_.find({frame, shade});
  if (found == images_.end()) return std::nullopt;
  const Image& image = found->second;
  return FrameImageView{image.width, image.height, image.pixels.data()};
}

void ComposedFrameCache::Store(const std::uint8_t* frame, const std::uint8_t* shade,
                               const FrameImageView& image) {
  const std::size_t bytes =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4;
  if (bytes > byteLimit_ - std::min(byteLimit_, storedBytes_)) return;
  const auto [slot, added] = images_.try_emplace(Key{frame, shade});
  if (!added) return;
  slot->second = {image.width, image.height, {image.pixels, image.pixels + bytes}};
  storedBytes_ += bytes;
}

std::size_t ComposedFrameCache::KeyHash::operator()(const Key& key) const {
  const std::hash<const std::uint8_t*> hash;
  return hash(key.frame) ^ (hash(key.shade) * 0x9e3779b97f4a7c15u);
}

}  // namespace dotwander
