/*
 * Applies the number box's rules to typed keys, arrow steps and loss of focus, leaving the reading
 * and the limits to the shared count functions.
 */
#include "app/LadybugCountBox.h"

#include <algorithm>
#include <climits>

#include "app/LadybugCount.h"

namespace dotwander {
namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed and would pass as
// control characters.
bool IsControlCharacter(char c) { return static_cast<unsigned char>(c) < 0x20; }

bool IsDigitOrSign(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }

std::string ClampedText(long long value) {
  // Narrowed to the int range first, so the cast cannot change the value.
  return std::to_string(
      ClampLadybugCount(static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX))));
}

}  // namespace

bool LadybugCountBoxTakes(std::string_view typed, std::string_view decimalSeparator) {
  if (typed.empty()) return true;
  if (typed.size() == 1 && IsControlCharacter(typed.front())) return true;
  if (typed == decimalSeparator) return true;
  return std::ranges::all_of(typed, IsDigitOrSign);
}

std::string LadybugCountTextAfterSteps(std::string_view text, int steps) {
  // Added in 64 bits, since a value near the int limits plus the steps may overflow int.
  return ClampedText(static_cast<long long>(ReadLadybugCount(text)) + steps);
}

std::optional<std::string> LadybugCountTextOnLeaving(std::string_view text,
                                                     NumberBoxFocusDestination destination) {
  if (destination != NumberBoxFocusDestination::AnotherControl) return std::nullopt;
  const int value = ReadLadybugCount(text);
  if (ClampLadybugCount(value) == value) return std::nullopt;
  return ClampedText(value);
}

}  // namespace dotwander
