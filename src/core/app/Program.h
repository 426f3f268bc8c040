// The screen-saver shell: start-up, the argument's mode, the input watch,
// the settings and the settings dialog's commands.
#pragma once

#include "app/ApplicationErrorText.h"
#include "app/Dispatch.h"
#include "app/InputWatch.h"
#include "app/LadybugCount.h"
#include "app/SaverSettings.h"
#include "app/SettingsForm.h"
#include "ladybug/RandomSource.h"
#include "platform.h"

namespace dotwander {

// Runs the whole program on `platform` and returns the process's exit code:
// 0 after a normal end, 1 after an error before the message loop or a save
// that failed, 2 for an argument that means nothing (the usage text goes to
// standard error). The context menu's Exit halts with 255 instead.
int RunProgram(Platform& platform);
// The same with the random source given, for tests.
int RunProgram(Platform& platform, RandomSource& random);

}  // namespace dotwander
