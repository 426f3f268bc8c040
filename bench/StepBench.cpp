// The cost of one ladybug step: the portable extended-precision sum against
// the x87's own long double addition (amd64 only), over the real steps and
// positions spread over a screen. Run from a Release build of the benchmarks.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ladybug/ExtendedNumber.h"
#include "ladybug/StepTable.h"

namespace {

using dotwander::ExtendedNumber;

struct Work {
  std::vector<double> positions;
  std::vector<ExtendedNumber> steps;
};

const Work& TheWork() {
  static const Work work = [] {
    Work w;
    for (int i = 0; i < 1024; ++i) w.positions.push_back(-5.0 + i * 1.873 + i % 7 * 0.1);
    for (const auto& row : dotwander::StepTable) {
      for (const auto& step : {row.big, row.small}) {
        w.steps.push_back(step.dx);
        w.steps.push_back(step.dy);
      }
    }
    return w;
  }();
  return work;
}

void PortableStep(benchmark::State& state) {
  const Work& work = TheWork();
  std::size_t i = 0;
  for (auto _ : state) {
    const double sum = dotwander::AddExtended(work.positions[i % work.positions.size()],
                                              work.steps[i % work.steps.size()]);
    benchmark::DoNotOptimize(sum);
    ++i;
  }
}
BENCHMARK(PortableStep);

#if LDBL_MANT_DIG == 64
void X87Step(benchmark::State& state) {
  const Work& work = TheWork();
  std::vector<long double> steps;
  for (const ExtendedNumber& step : work.steps) {
    const long double magnitude =
        std::ldexp(static_cast<long double>(step.significand), step.exponent);
    steps.push_back(step.negative ? -magnitude : magnitude);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const double sum =
        static_cast<double>(static_cast<long double>(work.positions[i % work.positions.size()]) +
                            steps[i % steps.size()]);
    benchmark::DoNotOptimize(sum);
    ++i;
  }
}
BENCHMARK(X87Step);
#endif

}  // namespace

BENCHMARK_MAIN();
