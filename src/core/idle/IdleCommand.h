// The entry of the idle options (--idle, --idle-autostart), taken before
// the screen saver's platform exists: the watcher must not start the
// window system it waits to use.
#pragma once

#include <optional>

namespace dotwander {

// The exit code when the arguments ask for an idle option, having done
// what they ask; nothing when they ask for something else.
std::optional<int> RunIdleCommand(int argc, char** argv);

}  // namespace dotwander
