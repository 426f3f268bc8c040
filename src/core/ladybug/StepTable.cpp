#include "ladybug/StepTable.h"

namespace dotwander {

namespace {

consteval StepTableRow Row(const char* bigX, const char* bigY, const char* smallX,
                           const char* smallY) {
  return {{ExtendedFromDecimal(bigX), ExtendedFromDecimal(bigY)},
          {ExtendedFromDecimal(smallX), ExtendedFromDecimal(smallY)}};
}

}  // namespace

// Each value is the extended number nearest to the decimal, not a widened
// double. Small steps are nine tenths of the big ones, except the x of
// direction 1, which is a whole 2.
const std::array<StepTableRow, 15> StepTable = {{
    Row("+2.2", "+1.0", "+2.0", "+0.9"),
    Row("+1.3", "+1.3", "+1.17", "+1.17"),
    Row("+0.8", "+2.0", "+0.72", "+1.8"),
    Row("-0.2", "+2.0", "-0.18", "+1.8"),
    Row("-0.8", "+1.7", "-0.72", "+1.53"),
    Row("-1.5", "+1.5", "-1.35", "+1.35"),
    Row("-2.0", "+0.8", "-1.8", "+0.72"),
    Row("-2.5", "-0.5", "-2.25", "-0.45"),
    Row("-2.0", "-1.3", "-1.8", "-1.17"),
    Row("-1.3", "-1.7", "-1.17", "-1.53"),
    Row("-0.1", "-2.0", "-0.09", "-1.8"),
    Row("+0.5", "-2.0", "+0.45", "-1.8"),
    Row("+1.5", "-2.0", "+1.35", "-1.8"),
    Row("+2.0", "-1.2", "+1.8", "-1.08"),
    Row("+2.5", "-0.25", "+2.25", "-0.225"),
}};

const StepVector& StepOf(int direction, bool small) {
  const StepTableRow& row = StepTable.at(static_cast<std::size_t>(direction - 1));
  return small ? row.small : row.big;
}

}  // namespace dotwander
