#include "idle/RunModeProcess.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace dotwander {
namespace {

int OpenProcessDescriptor(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

RunModeProcess::~RunModeProcess() {
  if (pidfd_ >= 0) close(pidfd_);
}

std::optional<std::string> RunModeProcess::Start(const std::string& executable,
                                                 const std::string& programName,
                                                 const std::vector<std::string>& arguments) {
  // Made before fork(): the child may not allocate.
  std::vector<char*> argv{const_cast<char*>(programName.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The child writes its exec() failure here; a successful exec closes the
  // pipe unwritten.
  int failurePipe[2];
  if (pipe2(failurePipe, O_CLOEXEC) != 0) {
    return std::string("cannot start run mode: ") + std::strerror(errno);
  }
  const pid_t watcher = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    const int reason = errno;
    close(failurePipe[0]);
    close(failurePipe[1]);
    return std::string("cannot start run mode: ") + std::strerror(reason);
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != watcher) _exit(1);
    // The termination signals stay blocked through exec: one that the
    // watcher passes on while run mode is still starting waits until run
    // mode catches it (its first step), instead of killing it unsaved.
    sigset_t termination;
    sigemptyset(&termination);
    sigaddset(&termination, SIGTERM);
    sigaddset(&termination, SIGINT);
    sigprocmask(SIG_SETMASK, &termination, nullptr);
    execv(executable.c_str(), argv.data());
    const int reason = errno;
    [[maybe_unused]] const ssize_t written = write(failurePipe[1], &reason, sizeof reason);
    _exit(127);
  }
  close(failurePipe[1]);
  int execError = 0;
  ssize_t got;
  do {
    got = read(failurePipe[0], &execError, sizeof execError);
  } while (got < 0 && errno == EINTR);
  close(failurePipe[0]);
  if (got == sizeof execError) {
    waitpid(pid, nullptr, 0);
    return "cannot start run mode (" + executable + "): " + std::strerror(execError);
  }
  pid_ = pid;
  askedToEnd_ = false;
  pidfd_ = OpenProcessDescriptor(pid);
  if (pidfd_ < 0) {
    const int reason = errno;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid_ = -1;
    return std::string("cannot watch the run mode process: ") + std::strerror(reason);
  }
  return std::nullopt;
}

void RunModeProcess::AskToEnd() {
  if (pid_ <= 0 || askedToEnd_) return;
  askedToEnd_ = true;
  kill(pid_, SIGTERM);
}

RunModeProcess::End RunModeProcess::Collect() {
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, 0);
  } while (got < 0 && errno == EINTR);
  close(pidfd_);
  pidfd_ = -1;
  pid_ = -1;
  if (got < 0) return {-1, 0};
  if (WIFSIGNALED(status)) return {-1, WTERMSIG(status)};
  return {WEXITSTATUS(status), 0};
}

}  // namespace dotwander
