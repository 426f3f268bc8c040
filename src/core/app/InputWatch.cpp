/*
 * Decides from one pointer reading and one key snapshot whether run mode ends, with the keys
 * tested before the pointer.
 */
#include "app/InputWatch.h"

#include <cstdint>
#include <cstdlib>

namespace dotwander {

bool PointerLeftStart(ScreenPoint start, ScreenPoint now) {
  // 64 bits: the difference of two 32-bit coordinates may not fit in 32.
  const auto farApart = [](std::int32_t a, std::int32_t b) {
    // The comparison is strict: from x = 100, 105 is still at the start and 106 has left it.
    return std::llabs(static_cast<std::int64_t>(a) - b) > kPointerTolerance;
  };
  return farApart(start.x, now.x) || farApart(start.y, now.y);
}

bool InputEndsRunMode(ScreenPoint start, const std::function<ScreenPoint()>& readPointer,
                      const std::function<KeySnapshot()>& takeKeySnapshot) {
  const ScreenPoint now = readPointer();
  const KeySnapshot keys = takeKeySnapshot();
  if (keys.UnidentifiedInput()) return true;
  // The loop counts in int because a scoped enum has no increment.
  for (int code = static_cast<int>(kFirstWatchedKey); code <= static_cast<int>(kLastWatchedKey);
       ++code) {
    if (keys.Active(static_cast<KeyCode>(code))) return true;
  }
  return PointerLeftStart(start, now);
}

}  // namespace dotwander
