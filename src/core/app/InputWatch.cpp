#include "app/InputWatch.h"

#include <cstdint>
#include <cstdlib>

namespace dotwander {

bool PointerLeftStart(ScreenPoint start, ScreenPoint now) {
  // 64 bits: the difference of two 32-bit coordinates may not fit in 32.
  const auto farApart = [](std::int32_t a, std::int32_t b) {
    return std::llabs(static_cast<std::int64_t>(a) - b) > kPointerTolerance;
  };
  return farApart(start.x, now.x) || farApart(start.y, now.y);
}

bool InputEndsRunMode(ScreenPoint start, const std::function<ScreenPoint()>& readPointer,
                      const std::function<bool(int virtualKey)>& keyActive) {
  const ScreenPoint now = readPointer();
  for (int key = kFirstWatchedKey; key <= kLastWatchedKey; ++key) {
    if (keyActive(key)) return true;
  }
  return PointerLeftStart(start, now);
}

}  // namespace dotwander
