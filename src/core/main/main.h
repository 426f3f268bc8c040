// The screen-saver shell: start-up, the argument's mode, the input watch,
// the settings and the settings dialog's commands.
#pragma once

#include "platform.h"

namespace dotwander {

// Runs the whole program on `platform` and returns the process's exit code.
int RunProgram(Platform& platform);

}  // namespace dotwander
