/*
 * Reads the count from text and limits it to the allowed range, as two separate steps so that
 * callers can see the value before clamping.
 */
#include "app/LadybugCount.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace dotwander {

int ClampLadybugCount(int value) { return std::clamp(value, kFewestLadybugs, kMostLadybugs); }

int ReadLadybugCount(std::string_view text) {
  constexpr int kNotANumber = 1;
  const auto firstNonBlank = text.find_first_not_of(" \t");
  if (firstNonBlank == std::string_view::npos) return kNotANumber;
  text.remove_prefix(firstNonBlank);

  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars would take a second sign or stop early at a blank; the whole
  // rest must be digits.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return kNotANumber;
  }
  std::int64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // Digits alone can still be too many for 64 bits; from_chars then reports an error and the text
  // reads 1.
  if (error != std::errc{} || end != text.data() + text.size()) return kNotANumber;
  const std::int64_t value = negative ? -magnitude : magnitude;
  // Checked after the sign is applied, so "-2147483648" is accepted while "2147483648" reads 1.
  if (value < INT32_MIN || value > INT32_MAX) return kNotANumber;
  return static_cast<int>(value);
}

}  // namespace dotwander
