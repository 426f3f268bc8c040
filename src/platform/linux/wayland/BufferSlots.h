// Which of a surface's shared-memory buffers may be written: a buffer that
// was attached belongs to the compositor until it releases it, and writing
// into it then could show a half-drawn frame. This keeps that account
// without any Wayland object, so that the rules can be checked on their own;
// ShmBufferPool holds the buffers themselves.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform.h"

namespace dotwander {

class BufferSlots {
 public:
  struct Acquired {
    std::size_t slot = 0;
    bool isNew = false;  // the caller makes the buffer for this slot
  };
  // A slot of this size for the next frame, marked held (the caller attaches
  // it at once): a released one if there is one, otherwise a new slot (an
  // empty one is reused). Slots of another size that are free are retired.
  Acquired Acquire(PixelSize size);
  // The compositor released the slot's buffer. True when the buffer is of
  // an outdated size and is to be destroyed (the slot becomes empty).
  bool Release(std::size_t slot);
  // The buffer for a new slot could not be made: the slot is empty again.
  void Abandon(std::size_t slot) { slots_[slot].state = State::Empty; }
  // Slots whose free buffers Acquire retired: destroy their buffers. The
  // list is emptied.
  std::vector<std::size_t> TakeRetired();

  std::size_t SlotCount() const { return slots_.size(); }
  std::size_t HeldCount() const;
  bool Held(std::size_t slot) const { return slots_[slot].state == State::Held; }

 private:
  enum class State { Empty, Free, Held };
  struct Slot {
    PixelSize size;
    State state = State::Empty;
  };
  std::vector<Slot> slots_;
  std::vector<std::size_t> retired_;
  PixelSize current_;
};

}  // namespace dotwander
