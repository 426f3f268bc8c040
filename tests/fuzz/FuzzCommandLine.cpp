// Feeds arbitrary arguments, separated by NULs, to the Linux program's
// reading of its command line: the display system it is told to use, the
// idle options and the screen-saver mode. What it decides must not depend
// on where the "--platform" arguments stand, every idle time it accepts
// must be the milliseconds a plain decimal reading of the minutes gives,
// and the run mode an idle watcher starts must get its display system.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "app/Dispatch.h"
#include "display/DisplayChoice.h"
#include "idle/IdleArguments.h"
#include "idle/IdleSystem.h"

namespace {

using namespace dotwander;

struct Decision {
  std::optional<DisplaySystem> forced;
  bool platformError = false;
  IdleCommandParse idle = IdleCommandParse::NotIdle;
  IdleCommand command;
  StartMode mode = StartMode::Close;

  bool operator==(const Decision& other) const {
    return forced == other.forced && platformError == other.platformError && idle == other.idle &&
           command.kind == other.command.kind &&
           command.idleMilliseconds == other.command.idleMilliseconds &&
           command.autostartOn == other.command.autostartOn && mode == other.mode;
  }
};

// What the program reads, as the entry point and the platform read it.
Decision Decide(const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>("dotwander")};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size()) - 1;
  Decision decision;
  const DisplayArguments display = TakeDisplayArguments(argc, argv.data());
  decision.forced = display.forced;
  decision.platformError = !display.error.empty();
  const std::vector<std::string> core = CoreArguments(argc, argv.data());
  FUZZ_CHECK(core == display.rest);
  const std::vector<std::string_view> views(core.begin(), core.end());
  decision.idle = ParseIdleCommand(views, decision.command);
  decision.mode = ChooseStartMode(core.empty() ? std::string_view() : core.front());
  return decision;
}

bool IsPlatformArgument(std::string_view argument) {
  return argument.starts_with("--platform") && (argument.size() == 10 || argument[10] == '=');
}

// `text` minutes in milliseconds, read digit by digit: the whole part and
// the digits of the fraction; nothing when `text` is not digits with at
// most one point and at least one digit.
struct ExactMilliseconds {
  std::string whole;  // without leading zeros
  std::string fraction;
};
std::optional<ExactMilliseconds> ReadExactly(std::string_view text) {
  std::string digits;
  std::size_t fractionDigits = 0;
  bool point = false;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits.push_back(c);
      if (point) ++fractionDigits;
    } else {
      return std::nullopt;
    }
  }
  if (digits.empty()) return std::nullopt;
  // minutes * 60000 = digits * 6 * 10^(4 - fractionDigits)
  int carry = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    const int product = (*it - '0') * 6 + carry;
    *it = static_cast<char>('0' + product % 10);
    carry = product / 10;
  }
  if (carry) digits.insert(digits.begin(), static_cast<char>('0' + carry));
  if (fractionDigits <= 4) {
    digits.append(4 - fractionDigits, '0');
    fractionDigits = 0;
  } else {
    fractionDigits -= 4;
  }
  if (digits.size() < fractionDigits) digits.insert(0, fractionDigits - digits.size(), '0');
  ExactMilliseconds exact{digits.substr(0, digits.size() - fractionDigits),
                          digits.substr(digits.size() - fractionDigits)};
  exact.whole.erase(0, exact.whole.find_first_not_of('0'));
  return exact;
}

void CheckMinutes(std::string_view text) {
  const std::optional<std::uint32_t> parsed = ParseIdleMinutes(text);
  const std::optional<ExactMilliseconds> exact = ReadExactly(text);
  if (!exact) {
    FUZZ_CHECK(!parsed);
    return;
  }
  if (exact->whole.size() > 10) {
    FUZZ_CHECK(!parsed);
    return;
  }
  const std::uint64_t whole = exact->whole.empty() ? 0 : std::stoull(exact->whole);
  const std::string firstFive = (exact->fraction + "00000").substr(0, 5);
  // A double holds the minutes to about 1e-6 ms here: within that of a
  // half the rounding may go either way.
  const bool nearHalf = firstFive == "49999" || firstFive == "50000";
  const std::uint64_t nearest = whole + (firstFive[0] >= '5' ? 1 : 0);
  const auto accepted = [](std::uint64_t ms) { return ms >= 1 && ms <= kLongestIdleMilliseconds; };
  if (nearHalf) {
    if (parsed) FUZZ_CHECK(*parsed == whole || *parsed == whole + 1);
    if (accepted(whole) && accepted(whole + 1)) FUZZ_CHECK(parsed);
    if (!accepted(whole) && !accepted(whole + 1)) FUZZ_CHECK(!parsed);
    return;
  }
  FUZZ_CHECK(parsed.has_value() == accepted(nearest));
  if (parsed) FUZZ_CHECK(*parsed == nearest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments;
  while (!input.empty() && arguments.size() < 16) {
    const std::string_view argument = input.substr(0, input.find('\0'));
    arguments.emplace_back(argument);
    input.remove_prefix(std::min(input.size(), argument.size() + 1));
  }
  for (const std::string& argument : arguments) CheckMinutes(argument);

  const Decision decision = Decide(arguments);
  std::vector<std::string> platform;
  std::vector<std::string> others;
  for (const std::string& argument : arguments) {
    (IsPlatformArgument(argument) ? platform : others).push_back(argument);
  }
  std::vector<std::string> first = platform;
  first.insert(first.end(), others.begin(), others.end());
  std::vector<std::string> last = others;
  last.insert(last.end(), platform.begin(), platform.end());
  FUZZ_CHECK(Decide(first) == decision);
  FUZZ_CHECK(Decide(last) == decision);
  if (decision.idle == IdleCommandParse::Valid && decision.command.kind == IdleCommandKind::Watch) {
    FUZZ_CHECK(ParseIdleMinutes(others.at(1)) == decision.command.idleMilliseconds);
    // What the watcher starts run mode with, the display system passed on.
    std::vector<std::string> runMode{"/s"};
    if (decision.forced) runMode.push_back(PlatformArgument(*decision.forced));
    const Decision started = Decide(runMode);
    FUZZ_CHECK(started.mode == StartMode::Run && started.idle == IdleCommandParse::NotIdle);
    FUZZ_CHECK(started.forced == decision.forced && !started.platformError);
  }
  return 0;
}
