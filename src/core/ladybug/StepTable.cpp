#include "ladybug/StepTable.h"

namespace dotwander {

// The literals are long double, so each value is the nearest extended
// number to the decimal, not a widened double. Small steps are nine tenths
// of the big ones, except the x of direction 1, which is a whole 2.
const std::array<StepTableRow, 15> StepTable = {{
    {{+2.2L, +1.0L}, {+2.0L, +0.9L}},
    {{+1.3L, +1.3L}, {+1.17L, +1.17L}},
    {{+0.8L, +2.0L}, {+0.72L, +1.8L}},
    {{-0.2L, +2.0L}, {-0.18L, +1.8L}},
    {{-0.8L, +1.7L}, {-0.72L, +1.53L}},
    {{-1.5L, +1.5L}, {-1.35L, +1.35L}},
    {{-2.0L, +0.8L}, {-1.8L, +0.72L}},
    {{-2.5L, -0.5L}, {-2.25L, -0.45L}},
    {{-2.0L, -1.3L}, {-1.8L, -1.17L}},
    {{-1.3L, -1.7L}, {-1.17L, -1.53L}},
    {{-0.1L, -2.0L}, {-0.09L, -1.8L}},
    {{+0.5L, -2.0L}, {+0.45L, -1.8L}},
    {{+1.5L, -2.0L}, {+1.35L, -1.8L}},
    {{+2.0L, -1.2L}, {+1.8L, -1.08L}},
    {{+2.5L, -0.25L}, {+2.25L, -0.225L}},
}};

const StepVector& StepOf(int direction, bool small) {
  const StepTableRow& row = StepTable.at(static_cast<std::size_t>(direction - 1));
  return small ? row.small : row.big;
}

}  // namespace dotwander
