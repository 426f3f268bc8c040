// The program's own executable, as the kernel knows it, for the name in
// its messages and for starting itself again (run mode of the idle
// watcher).
#pragma once

#include <string>

namespace dotwander {

// The executable's full path. After an upgrade replaced the file while the
// program ran, the path of the new file, so that a program started from it
// is the new one. Falls back to argv[0] (or "dotwander") when the kernel
// cannot say.
std::string ExecutablePath(const char* argv0);

}  // namespace dotwander
