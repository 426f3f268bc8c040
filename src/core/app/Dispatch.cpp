/*
 * Turns the first argument into a start mode and supplies the texts printed for help and version.
 * The two long options are tested on the raw argument, and the rest is matched after normalising.
 */
#include "app/Dispatch.h"

namespace dotwander {

std::string NormaliseArgument(std::string_view argument) {
  std::string normalised(argument);
  if (normalised.size() > 1) {
    // "/s" becomes "S" and runs the saver. A lone "s" never gets here, stays lower-case and is
    // unknown, whereas a lone "S" runs.
    normalised.erase(0, 1);
    // Only ASCII letters: the system's screen-saver arguments are ASCII and
    // no locale may change what matches.
    if (normalised[0] >= 'a' && normalised[0] <= 'z') normalised[0] -= 'a' - 'A';
  }
  return normalised;
}

StartMode ChooseStartMode(std::string_view firstArgument) {
  // Tested before normalising, which would turn "--help" into "-help" and lose the match.
  if (firstArgument == "--help") return StartMode::Help;
  if (firstArgument == "--version") return StartMode::Version;
  const std::string mode = NormaliseArgument(firstArgument);
  if (mode.empty()) return StartMode::Close;
  if (mode.starts_with('C')) return StartMode::Configure;
  if (mode == "P") return StartMode::Close;
  if (mode == "S") return StartMode::Run;
  return StartMode::Unknown;
}

std::string UsageText() {
  return "Usage: dotwander [/s | /c | /p]\n"
         "       dotwander --idle MINUTES | --idle-autostart on|off\n"
         "  /s                      run the screen saver until a key is pressed or the pointer "
         "moves\n"
         "  /c                      show the settings\n"
         "  /p                      preview (not supported: ends at once)\n"
         "  --idle MINUTES          wait in the background and run the screen saver each time\n"
         "                          the desktop has been idle for MINUTES (a decimal number > 0)\n"
         "  --idle-autostart on|off start the idle watcher at every login, or no longer\n"
         "  --help                  show this text\n"
         "  --version               show the version\n";
}

// The macro must be a string literal, because it is joined to its neighbours at compile time.
std::string VersionText() { return "Dotwander " DOTWANDER_VERSION "\n"; }

}  // namespace dotwander
