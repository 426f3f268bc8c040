// Milliseconds of a clock that never goes back, whatever the wall clock
// does: for timers' tick counts and for the idle watcher's deadlines.
#pragma once

#include <cstdint>

namespace dotwander {

std::uint64_t MonotonicMilliseconds();

}  // namespace dotwander
