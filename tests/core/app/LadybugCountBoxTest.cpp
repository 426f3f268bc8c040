// The settings dialog's number box: the keys it takes, the steps of its
// arrows, and the clamping when the focus leaves it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/LadybugCountBox.h"

namespace dotwander {
namespace {

TEST(LadybugCountBox, TakesDigitsSignsTheSeparatorAndEditingKeysOnly) {
  struct Case {
    const char* what;
    const char* typed;
    const char* separator;
    bool taken;
  };
  // A text is taken when it is empty, is a single control character below 0x20, or consists of
  // digits, signs or the given separator. One wrong character refuses the whole text, as in "5a",
  // and only ASCII digits count.
  const Case cases[] = {
      {"a key that types nothing", "", ".", true},
      {"a digit", "7", ".", true},
      {"plus", "+", ".", true},
      {"minus", "-", ".", true},
      {"digits at once, from an input method", "500", ".", true},
      {"Backspace", "\b", ".", true},
      {"Ctrl+C", "\x03", ".", true},
      {"the last control character", "\x1f", ".", true},
      {"the separator", ".", ".", true},
      {"a comma separator", ",", ",", true},
      {"another locale's separator", ",", ".", false},
      {"a full stop not the separator", ".", ",", false},
      {"DEL, which types", "\x7f", ".", false},
      {"two editing keys at once", "\b\b", ".", false},
      {"a letter", "a", ".", false},
      {"a blank", " ", ".", false},
      {"a digit and a letter", "5a", ".", false},
      {"a digit of another script", "\xd9\xa3", ".", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LadybugCountBoxTakes(c.typed, c.separator), c.taken);
  }
}

// The text is read as a number, the steps are added, and the sum is clamped to 1 to 99: "500"
// gives 499 and then 99, "-5" gives -4 and then 1. Clamping before the step would turn "500" into
// 98.
TEST(LadybugCountBox, StepsFromTheValueAsReadThenClamps) {
  struct Case {
    const char* text;
    int steps;
    const char* after;
  };
  // An empty box and one that holds no whole number read 1.
  const Case cases[] = {
      {"5", +1, "6"}, {"5", -1, "4"},    {"98", +1, "99"},         {"99", +1, "99"},
      {"1", -1, "1"}, {"500", -1, "99"}, {"-5", +1, "1"},          {"007", +1, "8"},
      {"", +1, "2"},  {"5.", -1, "1"},   {"2147483647", +1, "99"}, {"-2147483648", -1, "1"},
  };
  for (const auto& [text, steps, after] : cases) {
    SCOPED_TRACE(testing::Message() << '"' << text << "\" " << steps);
    EXPECT_EQ(LadybugCountTextAfterSteps(text, steps), after);
  }
}

TEST(LadybugCountBox, LeavingForAnotherControlClampsAValueOutsideTheLimits) {
  using enum NumberBoxFocusDestination;
  struct Case {
    const char* text;
    NumberBoxFocusDestination destination;
    // No value means that the box keeps the text as typed.
    std::optional<std::string> shown;
  };
  // Only a move to another control clamps. The text 2147483648 is one too large for an int, so it
  // reads 1, which is within the limits, and is left alone rather than turned into 99.
  const Case cases[] = {
      {"500", AnotherControl, "99"},
      {"0", AnotherControl, "1"},
      {"-3", AnotherControl, "1"},
      {"+100", AnotherControl, "99"},
      {"500", PopupMenu, std::nullopt},
      {"500", AnotherWindow, std::nullopt},
      {"42", AnotherControl, std::nullopt},
      {"007", AnotherControl, std::nullopt},         // in the limits: as typed
      {"", AnotherControl, std::nullopt},            // reads 1
      {"5.", AnotherControl, std::nullopt},          // reads 1
      {"2147483648", AnotherControl, std::nullopt},  // reads 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" " << static_cast<int>(c.destination));
    EXPECT_EQ(LadybugCountTextOnLeaving(c.text, c.destination), c.shown);
  }
}

}  // namespace
}  // namespace dotwander
