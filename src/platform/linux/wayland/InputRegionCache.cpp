/*
 * Looks regions up by the mask's hash, then by the mask itself, and creates one on a miss.
 */
#include "wayland/InputRegionCache.h"

namespace dotwander {
namespace {

// Outlines kept as regions; a sprite set has a few hundred.
constexpr std::size_t kMostRegions = 4096;

}  // namespace

InputRegionCache::InputRegionCache(wl_compositor* compositor)
    : compositor_(compositor), empty_(wl_compositor_create_region(compositor)) {}

InputRegionCache::~InputRegionCache() {
  DestroyOutlines();
  // These calls go through the Wayland connection, so the cache must be destroyed before it
  // closes.
  wl_region_destroy(empty_);
}

void InputRegionCache::DestroyOutlines() {
  for (auto& [hash, regions] : regions_) {
    for (const CachedRegion& cached : regions) wl_region_destroy(cached.region);
    regions.clear();
  }
  regionCount_ = 0;
}

wl_region* InputRegionCache::RegionOf(const AlphaMask& mask) {
  std::vector<CachedRegion>& bucket = regions_[mask.Hash()];
  for (const CachedRegion& cached : bucket) {
    // Different masks can share a hash, so the full comparison decides.
    if (cached.mask == mask) return cached.region;
  }
  // A full cache is emptied whole, which invalidates regions returned earlier: use the pointer
  // before the next call.
  if (regionCount_ >= kMostRegions) DestroyOutlines();
  wl_region* region = wl_compositor_create_region(compositor_);
  mask.ToRectangles(rectangles_);
  for (const xcb_rectangle_t& r : rectangles_) wl_region_add(region, r.x, r.y, r.width, r.height);
  regions_[mask.Hash()].push_back({mask, region});
  ++regionCount_;
  return region;
}

}  // namespace dotwander
