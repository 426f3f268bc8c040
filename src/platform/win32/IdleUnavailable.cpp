// Windows starts a screen saver by itself when the desktop is idle, so the
// program has no idle watcher there: the idle options are unknown
// arguments, as on any system without an idle system.
#include "idle/IdleSystem.h"

namespace dotwander {

std::unique_ptr<IdleSystem> CreateIdleSystem(int /*argc*/, char** /*argv*/) { return nullptr; }

std::vector<std::string> CoreArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
  return arguments;
}

}  // namespace dotwander
