// Test tool, preloaded into the program under test: holds run mode's
// process (the program started with "/s") before its main() until the test
// lets it go, so that a test can send signals at the moment run mode is
// still starting, deterministically. DOTWANDER_HOLD_RUN_MODE names a FIFO:
// opening it waits for the test's writer, and the test's byte releases it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// glibc passes the program's arguments to constructors.
__attribute__((constructor)) void HoldRunMode(int argc, char** argv, char**) {
  const char* fifo = std::getenv("DOTWANDER_HOLD_RUN_MODE");
  if (!fifo || !*fifo || argc < 2 || std::strcmp(argv[1], "/s") != 0) return;
  int fd;
  do {
    fd = open(fifo, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return;
  char byte;
  while (read(fd, &byte, 1) < 0 && errno == EINTR) {
  }
  close(fd);
}

}  // namespace
