// The number of ladybugs as the settings hold it: clamped when put in, read
// from text as a whole number.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/LadybugCount.h"

namespace dotwander {
namespace {

// Two tables pin a split of work: ClampLadybugCount forces a number into 1 to 99, while
// ReadLadybugCount only turns text into a number and leaves 500 or -3 as they are, so code that
// needs the range has to clamp as well.
TEST(LadybugCount, ClampsValuesPutIn) {
  const int cases[][2] = {{0, 1},    {-3, 1},   {1, 1},         {5, 5},         {99, 99},
                          {100, 99}, {500, 99}, {INT32_MIN, 1}, {INT32_MAX, 99}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ClampLadybugCount(in), out) << in;
}

TEST(LadybugCount, ReadsTheTextAsAWholeNumberWithoutClamping) {
  struct Case {
    const char* text;
    int value;
  };
  // Leading blanks and one sign are accepted, but nothing may follow the digits. Text that gives
  // no 32-bit number reads as 1: 2147483647 is kept, 2147483648 becomes 1.
  const Case cases[] = {
      {"5", 5},
      {"500", 500},
      {"0", 0},
      {"-3", -3},
      {"+7", 7},
      {"  42", 42},
      {"\t8", 8},
      {"007", 7},
      {"", 1},
      {"   ", 1},
      {"abc", 1},
      {"5a", 1},
      {"42 ", 1},
      {"4 2", 1},
      {"- 3", 1},
      {"+-3", 1},
      {"--3", 1},
      {"+", 1},
      {"-", 1},
      {"5.0", 1},
      {"5,0", 1},
      {"0x10", 1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 1},
      {"-2147483649", 1},
      {"99999999999999999999999", 1},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ReadLadybugCount(text), value);
  }
}

}  // namespace
}  // namespace dotwander
