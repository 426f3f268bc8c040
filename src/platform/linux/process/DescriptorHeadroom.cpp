/*
 * Tries the limit out by holding kDescriptorsNeeded duplicates of one descriptor at the same time,
 * then closes them all and reports the error that stopped it, if any.
 */
#include "process/DescriptorHeadroom.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace dotwander {

std::optional<std::string> DescriptorShortage(int anyOpenDescriptor) {
  std::vector<int> spare;
  int error = 0;
  while (spare.size() < kDescriptorsNeeded) {
    const int fd = fcntl(anyOpenDescriptor, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
      // Kept because close() and getrlimit() may change errno.
      error = errno;
      break;
    }
    spare.push_back(fd);
  }
  for (const int fd : spare) close(fd);
  if (error == 0) return std::nullopt;
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  return "cannot run with at most " + std::to_string(limit.rlim_cur) +
         " open files (ulimit -n): " + std::strerror(error);
}

}  // namespace dotwander
