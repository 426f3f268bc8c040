// How far a ladybug moves per walking tick in each of the fifteen
// directions, and the extended-precision arithmetic that moves it.
#pragma once

#include <array>

#include "ladybug/ExtendedNumber.h"

namespace dotwander {

// Positions drift by many small additions; each one is carried out in
// extended precision and only the sum is rounded to a double (AddExtended),
// the same on every machine.
struct StepVector {
  ExtendedNumber dx;
  ExtendedNumber dy;
};

struct StepTableRow {
  StepVector big;
  StepVector small;
};

// Row k - 1 holds the steps of direction k, in pixels per tick.
extern const std::array<StepTableRow, 15> StepTable;

// The step of `direction` (1 to 15) for a big or a small ladybug.
const StepVector& StepOf(int direction, bool small);

}  // namespace dotwander
