// The policy of the input watch (WatchInput) that ends run mode.
#pragma once

#include <functional>

#include "platform.h"

namespace dotwander {

inline constexpr int kInputWatchInterval = 500;  // milliseconds
// Codes below 33 (mouse buttons, Backspace, Tab, Enter, the generic Shift,
// Ctrl and Alt, Pause, Caps Lock, Escape, the space bar) are never asked
// about, so they do not end run mode by themselves.
inline constexpr int kFirstWatchedKey = 33;
inline constexpr int kLastWatchedKey = 254;
inline constexpr int kPointerTolerance = 5;  // pixels on either axis

// Whether the pointer has left the square of +-5 pixels around `start`.
bool PointerLeftStart(ScreenPoint start, ScreenPoint now);

// One look of the watch: reads the pointer first, then asks `keyActive`
// about the watched codes in ascending order, and answers whether run mode
// must end. It stops at the first active key: one close per tick is enough,
// since a second close would only save the same settings again.
bool InputEndsRunMode(ScreenPoint start, const std::function<ScreenPoint()>& readPointer,
                      const std::function<bool(int virtualKey)>& keyActive);

}  // namespace dotwander
