// The program's entry point, the same on every platform: the platform
// carries out what the core decides.
#include "app/Program.h"

int main(int argc, char** argv) {
  auto platform = dotwander::CreatePlatform(argc, argv);
  return dotwander::RunProgram(*platform);
}
