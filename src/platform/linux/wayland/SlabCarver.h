// Where the kept frames' bytes go in shared memory: one after another in a
// slab of a fixed size, a new slab once the next frame does not fit, and a
// frame bigger than a slab in a slab of its own. So a few files and wl_shm
// pools hold every kept frame instead of one each. Only the arithmetic is
// here, apart from any Wayland object, so that it can be checked alone.
#pragma once

#include <cstddef>

namespace dotwander {

class SlabCarver {
 public:
  // Frames start on this boundary, so that no two share a cache line.
  static constexpr std::size_t kAlignment = 64;

  explicit SlabCarver(std::size_t slabBytes) : slabBytes_(slabBytes) {}

  enum class Where {
    CurrentSlab,  // after what the current slab holds
    NewSlab,      // at the start of a new slab, which becomes the current one
    OwnSlab,      // alone in a slab of its size; the current slab stays
  };
  struct Place {
    Where where = Where::CurrentSlab;
    std::size_t offset = 0;
    std::size_t slabBytes = 0;  // the size of the slab to make (NewSlab, OwnSlab)
  };
  // Where `bytes` would go. Nothing changes until Take: when the new slab
  // cannot be made, the frame is simply not placed.
  Place Next(std::size_t bytes) const;
  // The frame was written where Next said.
  void Take(const Place& place, std::size_t bytes);

 private:
  std::size_t slabBytes_;
  bool hasSlab_ = false;
  std::size_t used_ = 0;  // bytes of the current slab taken, aligned
};

}  // namespace dotwander
