// The kept frames' places in shared memory: packed into slabs without
// overlapping or running past a slab's end, a new slab only when the next
// frame does not fit, and a slab that could not be made costing nothing.
#include <gtest/gtest.h>

#include "wayland/SlabCarver.h"

namespace dotwander {
namespace {

using Where = SlabCarver::Where;

constexpr std::size_t kSlab = 1000;

TEST(SlabCarver, PacksFramesIntoSlabsOnAlignedOffsets) {
  struct Case {
    std::size_t bytes;
    Where where;
    std::size_t offset;
    std::size_t slabBytes;
  };
  const Case cases[] = {
      {100, Where::NewSlab, 0, kSlab},    // the first frame opens a slab
      {100, Where::CurrentSlab, 128, 0},  // the next on a 64-byte boundary after it
      {700, Where::CurrentSlab, 256, 0},  // fills the slab up to 956
      {64, Where::NewSlab, 0, kSlab},     // 960 + 64 runs past the end: a new slab
      {936, Where::CurrentSlab, 64, 0},   // ends exactly at the end
      {1, Where::NewSlab, 0, kSlab},      // so nothing more fits
      {2500, Where::OwnSlab, 0, 2500},    // bigger than a slab: one of its own size
      {100, Where::CurrentSlab, 64, 0},   // and the current slab goes on
      {kSlab, Where::NewSlab, 0, kSlab},  // exactly a slab is not too big
  };
  SlabCarver carver(kSlab);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const SlabCarver::Place place = carver.Next(c.bytes);
    EXPECT_EQ(place.where, c.where);
    EXPECT_EQ(place.offset, c.offset);
    if (c.where != Where::CurrentSlab) {
      EXPECT_EQ(place.slabBytes, c.slabBytes);
    }
    EXPECT_EQ(place.offset % SlabCarver::kAlignment, 0u);
    carver.Take(place, c.bytes);
  }
}

TEST(SlabCarver, AFrameNotTakenLeavesThePlaceFree) {
  SlabCarver carver(kSlab);
  // The first slab could not be made: the next try asks for it again.
  EXPECT_EQ(carver.Next(100).where, Where::NewSlab);
  const SlabCarver::Place place = carver.Next(100);
  EXPECT_EQ(place.where, Where::NewSlab);
  carver.Take(place, 100);
  // A write that failed in the current slab leaves its place to the next.
  EXPECT_EQ(carver.Next(50).offset, 128u);
  EXPECT_EQ(carver.Next(50).offset, 128u);
}

}  // namespace
}  // namespace dotwander
