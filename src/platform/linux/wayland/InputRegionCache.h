// The ladybugs' input regions on the compositor's side, one per outline:
// a walking ladybug shows the same few outlines again and again, and a
// region is copied when a surface takes it, so one region serves every
// ladybug that shows that outline.
#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "display/AlphaRegion.h"

namespace dotwander {

class InputRegionCache {
 public:
  explicit InputRegionCache(wl_compositor* compositor);
  ~InputRegionCache();
  InputRegionCache(const InputRegionCache&) = delete;
  InputRegionCache& operator=(const InputRegionCache&) = delete;

  // The region that takes no input at all.
  wl_region* Empty() const { return empty_; }
  // The region of the mask's rectangles, made when first asked for.
  wl_region* RegionOf(const AlphaMask& mask);

 private:
  void DestroyOutlines();

  struct CachedRegion {
    AlphaMask mask;
    wl_region* region;
  };
  wl_compositor* compositor_;
  wl_region* empty_;
  std::unordered_map<std::size_t, std::vector<CachedRegion>> regions_;
  std::size_t regionCount_ = 0;
  std::vector<xcb_rectangle_t> rectangles_;
};

}  // namespace dotwander
