// The input watch's key snapshot as the X11 and the Wayland watch keep it:
// every key that is down now or was pressed since the last snapshot, so
// that a key pressed and released between two looks still counts, once.
#pragma once

#include <bitset>

#include "KeyCode.h"
#include "display/KeysymKeyCodes.h"

namespace dotwander {

// Keycodes, as KeycodeTable numbers them, that are down.
using KeycodesDown = std::bitset<256>;

// The keys of the keycodes down, read through `table`; a keycode without a
// key code adds none.
KeySnapshot KeysDown(const KeycodesDown& keycodes, const KeycodeTable& table);

class KeySnapshotRecorder {
 public:
  // A key press was heard; KeyCode::None (a keycode without a key code)
  // adds nothing.
  void Pressed(KeyCode key);
  // The keys down now with every key pressed since the last snapshot; starts
  // the next "pressed since".
  KeySnapshot Take(const KeySnapshot& downNow);

 private:
  KeySnapshot pressedSince_;
};

}  // namespace dotwander
