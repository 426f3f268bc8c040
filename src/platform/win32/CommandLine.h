// The program's arguments as the system splits its command line.
#pragma once

#include <string>
#include <string_view>

namespace dotwander {

// The first argument after the program's name in `commandLine`: tokens are
// separated by blanks and control characters, double quotes group blanks
// into a token and are removed, and an empty pair of quotes standing alone
// is no token. Empty when there is no argument.
std::string FirstCommandLineArgument(std::string_view commandLine);

}  // namespace dotwander
