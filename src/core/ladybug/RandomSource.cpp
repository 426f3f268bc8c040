/*
 * Draws uniform integers from a Mersenne Twister that is seeded from the clock.
 */
#include "ladybug/RandomSource.h"

#include <chrono>
#include <cstdint>

namespace dotwander {

SystemRandom::SystemRandom() { Reseed(); }

int SystemRandom::Random(int n) {
  // For n of 0 or less the range below would be invalid.
  if (n <= 1) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(engine_);
}

void SystemRandom::Reseed() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  engine_.seed(static_cast<std::mt19937::result_type>(static_cast<std::uint64_t>(ticks)));
}

}  // namespace dotwander
