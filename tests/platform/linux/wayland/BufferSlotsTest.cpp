// The Wayland window's buffers: none handed out while the compositor holds
// it, and buffers of an old size retired.
#include <gtest/gtest.h>

#include "wayland/BufferSlots.h"

namespace dotwander {
namespace {

constexpr PixelSize kBig{40, 40};
constexpr PixelSize kSmall{35, 35};

TEST(BufferSlots, NeverHandsOutABufferTheCompositorHolds) {
  BufferSlots slots;
  const auto first = slots.Acquire(kBig);
  EXPECT_TRUE(first.isNew);
  // Still held: the next frame needs another buffer.
  const auto second = slots.Acquire(kBig);
  EXPECT_TRUE(second.isNew);
  EXPECT_NE(second.slot, first.slot);
  // Released: the first buffer serves again, and no third is made.
  EXPECT_FALSE(slots.Release(first.slot));
  const auto third = slots.Acquire(kBig);
  EXPECT_FALSE(third.isNew);
  EXPECT_EQ(third.slot, first.slot);
  EXPECT_EQ(slots.SlotCount(), 2u);
  EXPECT_EQ(slots.HeldCount(), 2u);
}

TEST(BufferSlots, SteadyAlternationUsesTwoBuffers) {
  BufferSlots slots;
  auto previous = slots.Acquire(kBig);
  for (int frame = 0; frame < 100; ++frame) {
    const auto next = slots.Acquire(kBig);
    slots.Release(previous.slot);  // the compositor lets go of the frame it replaced
    previous = next;
  }
  EXPECT_EQ(slots.SlotCount(), 2u);
}

TEST(BufferSlots, BuffersOfAnOldSizeAreRetiredOnceReleased) {
  BufferSlots slots;
  const auto big = slots.Acquire(kBig);
  const auto bigFree = slots.Acquire(kBig);
  slots.Release(bigFree.slot);
  // A free buffer of the old size is retired at once; a held one when the
  // compositor releases it.
  const auto small = slots.Acquire(kSmall);
  EXPECT_EQ(slots.TakeRetired(), std::vector<std::size_t>{bigFree.slot});
  EXPECT_TRUE(small.isNew);
  EXPECT_TRUE(slots.Release(big.slot));
  EXPECT_TRUE(slots.TakeRetired().empty());
  // Emptied slots are reused rather than the list growing.
  slots.Acquire(kSmall);
  EXPECT_EQ(slots.SlotCount(), 2u);
}

TEST(BufferSlots, ReleaseOfAnUnheldSlotChangesNothing) {
  BufferSlots slots;
  const auto first = slots.Acquire(kBig);
  EXPECT_FALSE(slots.Release(first.slot));
  EXPECT_FALSE(slots.Release(first.slot));
  EXPECT_FALSE(slots.Release(7));
  EXPECT_EQ(slots.HeldCount(), 0u);
  EXPECT_FALSE(slots.Acquire(kBig).isNew);
}

TEST(BufferSlots, AbandonedSlotIsMadeAnew) {
  BufferSlots slots;
  const auto first = slots.Acquire(kBig);
  slots.Abandon(first.slot);
  const auto again = slots.Acquire(kBig);
  EXPECT_TRUE(again.isNew);
  EXPECT_EQ(again.slot, first.slot);
}

}  // namespace
}  // namespace dotwander
