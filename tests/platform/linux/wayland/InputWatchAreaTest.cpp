// The square around the pointer's start where run mode's input watch takes
// the pointer on Wayland.
#include <gtest/gtest.h>

#include "wayland/InputWatchArea.h"

namespace dotwander {
namespace {

constexpr PixelSize kOutput{1280, 1024};

TEST(InputWatchSquare, SurroundsTheStartAndStaysOnTheOutput) {
  struct Case {
    const char* what;
    ScreenPoint start;
    OutputArea expected;
  };
  const Case cases[] = {
      {"in the middle", {640, 512}, {{608, 480}, {65, 65}}},
      {"in the top-left corner", {0, 0}, {{0, 0}, {33, 33}}},
      {"near the top-left corner", {10, 40}, {{0, 8}, {43, 65}}},
      {"in the bottom-right corner", {1279, 1023}, {{1247, 991}, {33, 33}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OutputArea square = InputWatchSquare(c.start, kOutput);
    EXPECT_EQ(square, c.expected);
    EXPECT_TRUE(Contains(square, c.start));
  }
}

// Leaving the square must be a move that ends run mode: every point within
// 5 pixels of the start lies inside.
TEST(InputWatchSquare, HoldsEveryPointAPointerMayMoveTo) {
  const ScreenPoint start{100, 100};
  const OutputArea square = InputWatchSquare(start, kOutput);
  for (int dx = -5; dx <= 5; ++dx) {
    for (int dy = -5; dy <= 5; ++dy) {
      EXPECT_TRUE(Contains(square, {start.x + dx, start.y + dy})) << dx << ", " << dy;
    }
  }
  EXPECT_FALSE(Contains(square, {start.x + kInputWatchReach + 1, start.y}));
  EXPECT_FALSE(Contains(square, {start.x, start.y - kInputWatchReach - 1}));
}

}  // namespace
}  // namespace dotwander
