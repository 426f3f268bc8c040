// The command line of the idle watcher and of its autostart switch: which
// of them was asked for, and whether its value means something.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace dotwander {

// The longest idle time a watcher accepts: the longest that a 32-bit
// count of milliseconds holds, the unit of the idle-notification protocols.
inline constexpr std::uint32_t kLongestIdleMilliseconds = 4'294'967'295u;

// "MINUTES" as a decimal number greater than 0 (digits, at most one ".",
// no sign, no exponent, read the same in every locale), in milliseconds,
// rounded to the nearest; nothing when it is not such a number or rounds
// to 0 or beyond kLongestIdleMilliseconds.
std::optional<std::uint32_t> ParseIdleMinutes(std::string_view text);

enum class IdleCommandKind {
  Watch,      // --idle MINUTES
  Autostart,  // --idle-autostart on|off
};

struct IdleCommand {
  IdleCommandKind kind = IdleCommandKind::Watch;
  std::uint32_t idleMilliseconds = 0;  // Watch
  bool autostartOn = false;            // Autostart
};

enum class IdleCommandParse {
  NotIdle,  // the arguments ask for something else: the screen saver's modes
  Valid,
  Invalid,  // an idle option with a missing, bad or extra value
};

// Reads the arguments after the program's name.
IdleCommandParse ParseIdleCommand(std::span<const std::string_view> arguments,
                                  IdleCommand& command);

}  // namespace dotwander
