/*
 * Next chooses a place from the bytes left and Take records it; Take caps used_ at the slab size,
 * so the subtraction in Next cannot wrap.
 */
#include "wayland/SlabCarver.h"

#include <algorithm>

namespace dotwander {
namespace {

std::size_t AlignUp(std::size_t bytes) {
  // Rounds up to a multiple of 64: 100 becomes 128, and 128 stays 128.
  return (bytes + SlabCarver::kAlignment - 1) / SlabCarver::kAlignment * SlabCarver::kAlignment;
}

}  // namespace

SlabCarver::Place SlabCarver::Next(std::size_t bytes) const {
  if (bytes > slabBytes_) return {Where::OwnSlab, 0, bytes};
  if (hasSlab_ && bytes <= slabBytes_ - used_) return {Where::CurrentSlab, used_, 0};
  return {Where::NewSlab, 0, slabBytes_};
}

void SlabCarver::Take(const Place& place, std::size_t bytes) {
  switch (place.where) {
    case Where::OwnSlab:
      return;
    case Where::NewSlab:
      hasSlab_ = true;
      used_ = 0;
      break;
    case Where::CurrentSlab:
      break;
  }
  // The last frame may end the slab unaligned: nothing follows it then.
  used_ = std::min(AlignUp(place.offset + bytes), slabBytes_);
}

}  // namespace dotwander
