// Run mode in a process of its own: the program itself started again with
// "/s" (and the display system the watcher was told to use), so that the watcher never holds the
// window system's objects. The child gets its own process group (a Ctrl+C in the terminal, or a
// service manager's stop, reaches only the watcher, which passes one SIGTERM on: a second signal
// would end run mode before it saves) and a SIGTERM of its own should the watcher die first. It
// starts with SIGTERM and SIGINT blocked, so that a SIGTERM sent before it has caught them waits
// for it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace dotwander {

class RunModeProcess {
 public:
  struct End {
    int exitCode = 0;      // -1 when a signal ended it
    int signalNumber = 0;  // that signal
  };

  RunModeProcess() = default;
  RunModeProcess(const RunModeProcess&) = delete;
  RunModeProcess& operator=(const RunModeProcess&) = delete;
  ~RunModeProcess();

  // Starts `executable` (argv[0] given as `programName`) with `arguments`
  // ("/s" and what else run mode needs); the reason when it cannot.
  std::optional<std::string> Start(const std::string& executable, const std::string& programName,
                                   const std::vector<std::string>& arguments);
  bool Running() const { return pid_ > 0; }
  // Readable once the process has ended; -1 when none runs.
  int FileDescriptor() const { return pidfd_; }
  // Sends SIGTERM once.
  void AskToEnd();
  // Collects the ended process (call when FileDescriptor is readable).
  End Collect();

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool askedToEnd_ = false;
};

}  // namespace dotwander
