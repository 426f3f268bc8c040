#include "settings/FileReplacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace dotwander {
namespace {

// Another save holds the temporary file for a few milliseconds; one that
// holds it far longer is stuck, and this save gives up rather than wait.
constexpr int kLockAttempts = 100;
constexpr auto kLockRetryPause = std::chrono::milliseconds(10);

std::string SystemReason(int error) { return std::strerror(error); }

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t wrote = write(fd, text.data(), text.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = EIO;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

void SyncFolder(const std::filesystem::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // close() reports write errors some file systems only find then.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Fills the locked temporary file and renames it over the target.
std::optional<std::string> FillAndRename(Descriptor& temporary, const std::filesystem::path& path,
                                         const std::filesystem::path& target, std::string_view text,
                                         mode_t mode) {
  const int fd = temporary.get();
  // What a killed save left in it is discarded here.
  if (ftruncate(fd, 0) != 0 || !WriteAll(fd, text) || fchmod(fd, mode) != 0 || fsync(fd) != 0 ||
      rename(path.c_str(), target.c_str()) != 0) {
    const int error = errno;
    // Still locked, so the name is still this file.
    unlink(path.c_str());
    return SystemReason(error);
  }
  // The lock lasts until the rename is done; a saver waiting for it then
  // finds the name gone.
  if (!temporary.Close()) return SystemReason(errno);
  return std::nullopt;
}

}  // namespace

std::filesystem::path TemporaryPathFor(const std::filesystem::path& target) {
  return target.parent_path() / ("." + target.filename().string() + ".tmp");
}

std::optional<std::string> ReplaceFile(const std::filesystem::path& target, std::string_view text,
                                       mode_t mode) {
  const std::filesystem::path path = TemporaryPathFor(target);
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    // O_NONBLOCK: a FIFO put in its place must not stop the program.
    Descriptor temporary(
        open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (temporary.get() < 0) return SystemReason(errno);
    struct stat opened {};
    if (fstat(temporary.get(), &opened) != 0) return SystemReason(errno);
    if (!S_ISREG(opened.st_mode)) return path.string() + " is not a regular file";
    if (flock(temporary.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) {
        std::this_thread::sleep_for(kLockRetryPause);
        continue;
      }
      // A file system without locks (NFS without its lock service) still
      // gets its settings saved, as it did before savers took turns.
      if (errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL) return SystemReason(errno);
    }
    struct stat named {};
    if (lstat(path.c_str(), &named) != 0 || !SameFile(named, opened)) continue;
    auto failure = FillAndRename(temporary, path, target, text, mode);
    if (!failure) SyncFolder(target.parent_path().empty() ? "." : target.parent_path());
    return failure;
  }
  return "another program holds " + path.string() + " locked";
}

}  // namespace dotwander
