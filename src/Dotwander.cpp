// The program's entry point, the same on every platform: the platform
// carries out what the core decides.
#include "app/Program.h"
#include "idle/IdleCommand.h"

int main(int argc, char** argv) {
  // The idle watcher is chosen before the platform exists: between two
  // runs of the screen saver it keeps none of the window system alive.
  if (const auto exitCode = dotwander::RunIdleCommand(argc, argv)) return *exitCode;
  auto platform = dotwander::CreatePlatform(argc, argv);
  const int exitCode = dotwander::RunProgram(*platform);
  platform->ProgramDone(exitCode);
  return exitCode;
}
