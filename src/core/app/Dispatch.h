// What the program does, chosen from its first command-line argument.
#pragma once

#include <string>
#include <string_view>

namespace dotwander {

enum class StartMode {
  Close,      // no argument, or preview: close the main form at once
  Configure,  // show the settings dialog
  Run,        // the screen saver itself
  Help,       // print the usage text, exit 0
  Version,    // print the version, exit 0
  Unknown,    // print the usage text, exit kUnknownArgumentExitCode
};

inline constexpr int kUnknownArgumentExitCode = 2;

// The screen-saver form of an argument: longer than one character loses its
// first character ("/", "-" or whatever it is) and the new first character
// is upper-cased (a to z only); one character stays as it is.
std::string NormaliseArgument(std::string_view argument);

// The mode for the first argument (empty when there is none). "--help" and
// "--version" are recognised as typed; everything else is normalised and
// compared exactly, only the configure test looking at a prefix, so that
// "/c:4711" (configure with a parent window) configures.
StartMode ChooseStartMode(std::string_view firstArgument);

// The texts printed for Help/Unknown and for Version, each ending in a
// line break.
std::string UsageText();
std::string VersionText();

}  // namespace dotwander
