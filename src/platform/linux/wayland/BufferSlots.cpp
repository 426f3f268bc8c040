/*
 * Slots keep their index for life and move between empty, free and held; the last size acquired
 * decides which buffers are outdated.
 */
#include "wayland/BufferSlots.h"

#include <algorithm>
#include <utility>

namespace dotwander {

BufferSlots::Acquired BufferSlots::Acquire(PixelSize size) {
  current_ = size;
  std::optional<std::size_t> free;
  std::optional<std::size_t> empty;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    if (slot.state == State::Free && slot.size != size) {
      slot.state = State::Empty;
      // The same slot may be picked as empty just below, so the caller must destroy retired
      // buffers before storing the new one.
      retired_.push_back(i);
    }
    if (slot.state == State::Free && !free) free = i;
    if (slot.state == State::Empty && !empty) empty = i;
  }
  if (free) {
    slots_[*free].state = State::Held;
    return {*free, false};
  }
  const std::size_t index = empty.value_or(slots_.size());
  if (index == slots_.size()) slots_.emplace_back();
  slots_[index] = {size, State::Held};
  return {index, true};
}

bool BufferSlots::Release(std::size_t slot) {
  // An unknown or repeated release changes nothing.
  if (slot >= slots_.size() || slots_[slot].state != State::Held) return false;
  // After a resize, a buffer still held is given up here, once the compositor returns it.
  if (slots_[slot].size != current_) {
    slots_[slot].state = State::Empty;
    return true;
  }
  slots_[slot].state = State::Free;
  return false;
}

std::vector<std::size_t> BufferSlots::TakeRetired() { return std::exchange(retired_, {}); }

std::size_t BufferSlots::HeldCount() const {
  return static_cast<std::size_t>(std::count_if(
      slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.state == State::Held; }));
}

}  // namespace dotwander
