/*
 * Joins the clock's seconds and nanoseconds, dropping the fraction: 2 s and 1,999,999 ns give
 * 2001.
 */
#include "process/MonotonicClock.h"

#include <ctime>

namespace dotwander {

std::uint64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace dotwander
