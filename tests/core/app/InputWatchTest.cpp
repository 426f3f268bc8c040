// Run mode's input watch: which keys end it, the order in which it reads the
// pointer and the keys, and how far the pointer may move.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/InputWatch.h"

namespace dotwander {
namespace {

KeySnapshot Keys(std::initializer_list<int> codes) {
  KeySnapshot keys;
  for (const int code : codes) keys.Set(static_cast<KeyCode>(code));
  return keys;
}

TEST(InputWatch, KeysThatEndRunMode) {
  struct Case {
    int key;
    bool ends;
  };
  const Case cases[] = {
      {27, false},  // Escape
      {32, false},  // space bar, the last code not asked about
      {13, false},  // Enter
      {16, false},  // the generic Shift
      {1, false},   // left mouse button
      {33, true},   // Page Up, the first code asked about
      {65, true},   // A
      {160, true},  {161, true}, {162, true}, {163, true},
      {164, true},  {165, true}, {254, true},  // the last code asked about
      {255, false},                            // not asked about
  };
  for (const auto& [key, ends] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(InputEndsRunMode(
                  {10, 10},
                  [] {
                    return ScreenPoint{10, 10};
                  },
                  [key = key] { return Keys({key}); }),
              ends);
  }
}

TEST(InputWatch, ReadsThePointerFirstThenTakesOneKeySnapshot) {
  for (const bool keyDown : {false, true}) {
    SCOPED_TRACE(keyDown);
    std::vector<std::string> calls;
    const bool ends = InputEndsRunMode(
        {0, 0},
        [&] {
          calls.push_back("pointer");
          return ScreenPoint{0, 0};
        },
        [&] {
          calls.push_back("keys");
          return keyDown ? Keys({33, 65, 254}) : Keys({});
        });
    EXPECT_EQ(ends, keyDown);
    EXPECT_EQ(calls, (std::vector<std::string>{"pointer", "keys"}));
  }
}

TEST(InputWatch, PointerBeyondFivePixelsOnEitherAxisEndsRunMode) {
  struct Case {
    ScreenPoint start;
    ScreenPoint now;
    bool ends;
  };
  const Case cases[] = {
      {{100, 100}, {105, 100}, false},    {{100, 100}, {106, 100}, true},
      {{100, 100}, {95, 95}, false},      {{100, 100}, {100, 94}, true},
      {{100, 100}, {105, 105}, false},  // diagonal: each axis on its own
      {{-1280, 40}, {-1275, 45}, false},  {{-1280, 40}, {-1286, 40}, true},
      {{-3, -3}, {3, 3}, true},           {{-2, 0}, {3, 0}, false},
      {{INT_MIN, 0}, {INT_MAX, 0}, true},  // no overflow in the difference
  };
  for (const auto& [start, now, ends] : cases) {
    SCOPED_TRACE(testing::Message()
                 << start.x << "," << start.y << " -> " << now.x << "," << now.y);
    EXPECT_EQ(PointerLeftStart(start, now), ends);
    EXPECT_EQ(InputEndsRunMode(
                  start, [now = now] { return now; }, [] { return KeySnapshot(); }),
              ends);
  }
}

}  // namespace
}  // namespace dotwander
