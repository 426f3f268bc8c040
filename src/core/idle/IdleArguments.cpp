/*
 * Turns the text of the idle options into an IdleCommand. ParseIdleCommand picks the option and
 * passes a watch time to ParseIdleMinutes, which lets IsPlainDecimal screen the text before
 * converting it. The caller's command is written only when the result is Valid.
 */
#include "idle/IdleArguments.h"

#include <charconv>
#include <cmath>

namespace dotwander {
namespace {

constexpr double kMillisecondsPerMinute = 60'000.0;

// Digits with at most one point and at least one digit: what from_chars
// would take beyond that (a sign, an exponent, "inf", "nan") is refused.
bool IsPlainDecimal(std::string_view text) {
  bool digit = false;
  bool point = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // An empty text or a lone point gets here without a digit and is refused.
  return digit;
}

}  // namespace

std::optional<std::uint32_t> ParseIdleMinutes(std::string_view text) {
  if (!IsPlainDecimal(text)) return std::nullopt;
  double minutes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const double milliseconds = std::round(minutes * kMillisecondsPerMinute);
  // 0.5 minutes gives 30000 and passes; 0.000008 is 0.48 milliseconds, rounds to 0 and is refused.
  // The upper bound must be tested before the cast, since converting a double too large for the
  // integer type is undefined.
  if (!(milliseconds >= 1.0) || milliseconds > kLongestIdleMilliseconds) return std::nullopt;
  return static_cast<std::uint32_t>(milliseconds);
}

IdleCommandParse ParseIdleCommand(std::span<const std::string_view> arguments,
                                  IdleCommand& command) {
  if (arguments.empty()) return IdleCommandParse::NotIdle;
  const std::string_view option = arguments[0];
  if (option != "--idle" && option != "--idle-autostart") return IdleCommandParse::NotIdle;
  if (arguments.size() != 2) return IdleCommandParse::Invalid;
  const std::string_view value = arguments[1];
  if (option == "--idle") {
    const auto milliseconds = ParseIdleMinutes(value);
    if (!milliseconds) return IdleCommandParse::Invalid;
    command = {IdleCommandKind::Watch, *milliseconds, false};
    return IdleCommandParse::Valid;
  }
  if (value != "on" && value != "off") return IdleCommandParse::Invalid;
  command = {IdleCommandKind::Autostart, 0, value == "on"};
  return IdleCommandParse::Valid;
}

}  // namespace dotwander
