// The value rules of the number box countBox, shared by the settings (what is
// loaded and saved) and the box's editing rules (LadybugCountBox.h).
#pragma once

#include <string_view>

namespace dotwander {

inline constexpr int kFewestLadybugs = 1;
inline constexpr int kMostLadybugs = 99;

// A value put into the box by the program: below 1 becomes 1, above 99
// becomes 99.
int ClampLadybugCount(int value);

// The value the box holds: its text as a whole number, with leading blanks
// and one sign allowed, NOT clamped (a typed 500 reads 500 until the box
// loses the focus). Text that is not a whole number reads 1; so does a
// number outside the 32-bit range, which no stored setting could hold.
int ReadLadybugCount(std::string_view text);

}  // namespace dotwander
