// The idle watcher's options: the minutes of --idle and the values each
// option takes.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "idle/IdleArguments.h"

namespace dotwander {
namespace {

// Two tables cover the parsing: minutes as text into milliseconds, then whole argument lists into
// a command. ParseIdleCommand separates a known option with bad values, which is Invalid, from
// arguments that are not its own, which are NotIdle and left to the modes.
TEST(IdleArguments, MinutesAreAPositiveDecimalNumber) {
  struct Case {
    std::string_view text;
    std::optional<std::uint32_t> milliseconds;
  };
  // A minute is 60000 ms, so 0.05 gives 3000. The range is checked on the rounded result:
  // 71582.788 gives 4294967280, which fits in 32 bits, while 71583 gives 4294980000, which does
  // not.
  const Case cases[] = {
      {"0.05", 3000},
      {"5", 300000},
      {"1.5", 90000},
      {".5", 30000},
      {"5.", 300000},
      {"007", 420000},
      {"0.00001", 1},  // 0.6 ms rounds to 1
      {"71582.788", 4294967280u},
      {"0", std::nullopt},
      {"0.0", std::nullopt},
      {"0.000001", std::nullopt},  // rounds to 0
      {"71583", std::nullopt},     // beyond a 32-bit count of milliseconds
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"1e3", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
      {"1,5", std::nullopt},  // the same in every locale
      {"1.2.3", std::nullopt},
      {".", std::nullopt},
      {"", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"five", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseIdleMinutes(c.text), c.milliseconds) << c.text;
  }
}

TEST(IdleArguments, TheOptionsAndTheirValues) {
  struct Case {
    std::vector<std::string_view> arguments;
    IdleCommandParse parse;
    IdleCommandKind kind;
    std::uint32_t milliseconds;
    bool on;
  };
  using enum IdleCommandParse;
  using Kind = IdleCommandKind;
  // Options and values match exactly, but with different outcomes: "--IDLE" is not recognised at
  // all, while "ON" follows a recognised option and is Invalid. An extra argument is Invalid too.
  const Case cases[] = {
      {{"--idle", "0.05"}, Valid, Kind::Watch, 3000, false},
      {{"--idle-autostart", "on"}, Valid, Kind::Autostart, 0, true},
      {{"--idle-autostart", "off"}, Valid, Kind::Autostart, 0, false},
      {{"--idle"}, Invalid, {}, 0, false},
      {{"--idle", "0"}, Invalid, {}, 0, false},
      {{"--idle", "5", "/s"}, Invalid, {}, 0, false},
      {{"--idle-autostart"}, Invalid, {}, 0, false},
      {{"--idle-autostart", "ON"}, Invalid, {}, 0, false},
      {{"--idle-autostart", "yes"}, Invalid, {}, 0, false},
      {{}, NotIdle, {}, 0, false},
      {{"/s"}, NotIdle, {}, 0, false},
      {{"--IDLE", "5"}, NotIdle, {}, 0, false},  // an unknown argument for the modes
      {{"--idle=5"}, NotIdle, {}, 0, false},
  };
  for (const Case& c : cases) {
    // A new command for each row keeps values from an earlier row from passing as parsed.
    IdleCommand command;
    const IdleCommandParse parse = ParseIdleCommand(c.arguments, command);
    const std::string shown = c.arguments.empty() ? "(none)" : std::string(c.arguments[0]);
    ASSERT_EQ(parse, c.parse) << shown;
    // The command's fields are compared only after Valid, so the last three columns of the other
    // rows are fillers.
    if (parse != Valid) continue;
    EXPECT_EQ(command.kind, c.kind) << shown;
    EXPECT_EQ(command.idleMilliseconds, c.milliseconds) << shown;
    EXPECT_EQ(command.autostartOn, c.on) << shown;
  }
}

}  // namespace
}  // namespace dotwander
