#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "x11/ShapedFrame.h"

namespace dotwander {
namespace {

TEST(ShapedFrame, ShowsColourWithoutPremultiplicationInsideTheOutlineOnly) {
  struct Case {
    std::vector<std::uint8_t> premultiplied;  // blue, green, red, alpha
    std::vector<std::uint8_t> shown;
  };
  const Case cases[] = {
      {{10, 20, 30, 255}, {10, 20, 30, 255}},    // opaque: as it is
      {{0, 0, 0, 0}, {0, 0, 0, 0}},              // clear
      {{60, 60, 60, 127}, {0, 0, 0, 0}},         // under half opaque: outside
      {{64, 0, 128, 128}, {128, 0, 255, 255}},   // the threshold itself is inside
      {{100, 1, 199, 200}, {128, 1, 254, 255}},  // rounded to the nearest
      {{220, 0, 0, 180}, {255, 0, 0, 255}},      // colour above alpha saturates
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out;
    ToShapedFrame(c.premultiplied, out);
    EXPECT_EQ(out, c.shown) << int{c.premultiplied[3]};
  }
}

TEST(ShapedFrame, ReusedBufferTakesTheFramesSize) {
  std::vector<std::uint8_t> out(40, 7);
  ToShapedFrame({1, 2, 3, 255, 4, 5, 6, 0}, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3, 255, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace dotwander
