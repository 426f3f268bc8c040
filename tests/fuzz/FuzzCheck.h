// What a fuzz target checks beyond crashes: a broken invariant names
// itself and aborts, which libFuzzer saves as a finding and the corpus
// replay reports as a failed test.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::dotwander::fuzz::Fail(#condition, __FILE__, __LINE__))

namespace dotwander::fuzz {

[[noreturn]] inline void Fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
  std::abort();
}

}  // namespace dotwander::fuzz
