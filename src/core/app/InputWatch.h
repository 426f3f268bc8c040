// The policy of the input watch (WatchInput) that ends run mode.
#pragma once

#include <functional>

#include "KeyCode.h"
#include "platform.h"

namespace dotwander {

inline constexpr int kInputWatchInterval = 500;  // milliseconds
// Codes below 33 (mouse buttons, Backspace, Tab, Enter, the generic Shift,
// Ctrl and Alt, Pause, Caps Lock, Escape, the space bar) are never looked
// at, so they do not end run mode by themselves.
inline constexpr KeyCode kFirstWatchedKey = KeyCode::PageUp;           // 33
inline constexpr KeyCode kLastWatchedKey = static_cast<KeyCode>(254);  // the last key code in use
inline constexpr int kPointerTolerance = 5;                            // pixels on either axis

// Whether the pointer has left the square of +-5 pixels around `start`.
bool PointerLeftStart(ScreenPoint start, ScreenPoint now);

// One look of the watch: reads the pointer first, then takes one snapshot
// of the keys, and answers whether run mode must end: a watched code in the
// snapshot, looked at in ascending order, unidentified input in it, or the
// pointer away from `start`.
// It stops at the first active key: one close per tick is enough, since a
// second close would only save the same settings again.
bool InputEndsRunMode(ScreenPoint start, const std::function<ScreenPoint()>& readPointer,
                      const std::function<KeySnapshot()>& takeKeySnapshot);

}  // namespace dotwander
