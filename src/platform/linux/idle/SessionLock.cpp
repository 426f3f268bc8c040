/*
 * Builds a per-session file path in the user's runtime folder and tries an exclusive lock on it.
 * Lack of a folder, or a failed open or lock, gives Failed with a text; a lock held elsewhere
 * gives HeldByAnother with the path.
 */
#include "idle/SessionLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dotwander {

std::string RuntimeFolder(std::string& error) {
  if (const char* folder = std::getenv("XDG_RUNTIME_DIR"); folder && *folder == '/') return folder;
  const std::string logindFolder = "/run/user/" + std::to_string(getuid());
  struct stat status {};
  // The mask 0077 finds any right of group or others: mode 0700 passes, 0750 leaves 0050 and is
  // refused.
  if (stat(logindFolder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
      status.st_uid == getuid() && (status.st_mode & 0077) == 0) {
    return logindFolder;
  }
  error = "XDG_RUNTIME_DIR is not set and " + logindFolder +
          " is not your private folder: without it no lock can keep a second idle watcher "
          "away; set XDG_RUNTIME_DIR to the session's runtime folder";
  return {};
}

SessionLockOutcome TakeSessionLockFile(const std::string& session) {
  std::string error;
  const std::string folder = RuntimeFolder(error);
  if (folder.empty()) return {SessionLockOutcome::Kind::Failed, error};
  const std::string path = folder + "/dotwander-idle-" + session + ".lock";
  // An flock() lock belongs to the open file description, so a child that inherited the descriptor
  // would keep the lock after this process ended.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    return {SessionLockOutcome::Kind::Failed,
            "cannot open the lock file " + path + ": " + std::strerror(errno)};
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // close() may change errno.
    const int reason = errno;
    close(fd);
    if (reason == EWOULDBLOCK) return {SessionLockOutcome::Kind::HeldByAnother, path};
    return {SessionLockOutcome::Kind::Failed, "cannot lock " + path + ": " + std::strerror(reason)};
  }
  // Held until the process ends: the descriptor is deliberately never closed.
  return {SessionLockOutcome::Kind::Taken, path};
}

}  // namespace dotwander
