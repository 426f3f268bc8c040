// The table of a ladybug's steps: summed in extended precision, and each step
// true to its direction's facing and size.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ladybug/StepTable.h"

namespace dotwander {
namespace {

// Sums that come out one unit in the last place apart when the steps are
// added in double precision instead of extended precision.
TEST(StepTable, AddsInExtendedPrecisionAndStoresDoubles) {
  struct Case {
    double start;
    int direction;
    bool small;
    bool alongY;
    int steps;
    double expected;
  };
  const Case cases[] = {
      {2.0, 1, false, false, 3, 0x1.1333333333333p+3},   // 2 + 3 x 2.2
      {0.0, 2, false, false, 3, 0x1.f333333333333p+1},   // 3 x 1.3
      {0.0, 14, false, true, 3, -0x1.ccccccccccccdp+1},  // 3 x -1.2
      {0.0, 2, true, false, 15, 0x1.18ccccccccccdp+4},   // 15 x 1.17
      {1.0, 5, true, true, 1, 0x1.43d70a3d70a3dp+1},     // 1 + 1.53
      {1.0, 15, true, true, 6, -0x1.6666666666665p-2},   // 1 + 6 x -0.225
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction << (c.small ? " small" : ""));
    const StepVector& step = StepOf(c.direction, c.small);
    const ExtendedNumber delta = c.alongY ? step.dy : step.dx;
    double extended = c.start;
    double plain = c.start;
    for (int i = 0; i < c.steps; ++i) {
      extended = AddExtended(extended, delta);
      plain += ToDouble(delta);
    }
    EXPECT_EQ(extended, c.expected);
    EXPECT_NE(plain, c.expected) << "not a case that tells the precisions apart";
  }
}

TEST(StepTable, SmallDirectionOneMovesExactlyTwoPixelsAcross) {
  for (double x : {0.1, 511.0, -4.9, 1000.3}) {
    EXPECT_EQ(AddExtended(x, StepOf(1, true).dx), x + 2.0) << x;
  }
}

// Guards the table against a slipped digit or sign: every step points within
// 10 degrees of its direction's facing (24 x k degrees clockwise, y down),
// and a small step is nine tenths of the big one, but for direction 1's x.
TEST(StepTable, StepsFollowTheFacingsAndTheSmallScale) {
  for (int direction = 1; direction <= 15; ++direction) {
    SCOPED_TRACE(direction);
    const StepVector& big = StepOf(direction, false);
    const StepVector& small = StepOf(direction, true);
    const double degrees = std::atan2(ToDouble(big.dy), ToDouble(big.dx)) * 180 / std::numbers::pi;
    const double off = std::remainder(degrees - 24.0 * direction, 360.0);
    EXPECT_LE(std::abs(off), 10.0);
    if (direction != 1) {
      EXPECT_NEAR(ToDouble(small.dx), 0.9 * ToDouble(big.dx), 1e-12);
    }
    EXPECT_NEAR(ToDouble(small.dy), 0.9 * ToDouble(big.dy), 1e-12);
  }
  EXPECT_EQ(StepOf(1, true).dx, ToExtended(2.0));
}

}  // namespace
}  // namespace dotwander
