// How far a ladybug moves per walking tick in each of the fifteen
// directions, and the extended-precision arithmetic that moves it.
#pragma once

#include <array>
#include <limits>

namespace dotwander {

// Positions drift by many small additions; each one is carried out in x87
// extended precision and only the sum is rounded to a double, so a platform
// without an 80-bit long double would walk its ladybugs along other paths.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the step arithmetic needs the 80-bit extended long double");

struct StepVector {
  long double dx;
  long double dy;
};

struct StepTableRow {
  StepVector big;
  StepVector small;
};

// Row k - 1 holds the steps of direction k, in pixels per tick.
extern const std::array<StepTableRow, 15> StepTable;

// The step of `direction` (1 to 15) for a big or a small ladybug.
const StepVector& StepOf(int direction, bool small);

// position + step, added in extended precision and stored back as a double.
inline double AddExtended(double position, long double step) {
  return static_cast<double>(static_cast<long double>(position) + step);
}

}  // namespace dotwander
