/*
 * Turns a set of held keycodes into a key snapshot, and merges the presses heard between two
 * snapshots into the later one.
 */
#include "display/KeySnapshotRecorder.h"

#include <utility>

namespace dotwander {

KeySnapshot KeysDown(const KeycodesDown& keycodes, const KeycodeTable& table) {
  KeySnapshot keys;
  for (std::size_t keycode = 0; keycode < keycodes.size(); ++keycode) {
    if (keycodes.test(keycode) && table[keycode] != KeyCode::None) keys.Set(table[keycode]);
  }
  return keys;
}

void KeySnapshotRecorder::Pressed(KeyCode key) {
  if (key != KeyCode::None) pressedSince_.Set(key);
}

KeySnapshot KeySnapshotRecorder::Take(const KeySnapshot& downNow) {
  // The exchange empties the record while reading it, so a press is handed out by one Take only.
  KeySnapshot keys = std::exchange(pressedSince_, KeySnapshot());
  keys |= downNow;
  return keys;
}

}  // namespace dotwander
