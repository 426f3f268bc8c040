// The seam between the core's idle watcher and a desktop: what a platform
// provides so that the screen saver starts by itself when the user leaves.
//
// The watcher keeps no windows of its own: a platform watches the desktop's
// idle time and the session's inhibitions, and runs the screen saver's run
// mode apart from the watcher (the program itself started again with "/s"),
// so that nothing of the window system stays alive between two runs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dotwander {

struct IdleEvent {
  enum class Kind {
    // The user has been idle as long as the last WatchForIdle asked.
    IdleReached,
    // The time given to CheckInhibitionIn has passed.
    InhibitionCheckDue,
    // Run mode's process ended; `exitCode` is its code, or -1 when a signal
    // ended it (`signalNumber`).
    RunModeEnded,
    // SIGTERM or SIGINT (or the system's like): end in order.
    EndRequested,
    // The desktop went away or the watcher cannot go on; `reason` says why.
    Failed,
  };
  Kind kind = Kind::Failed;
  int exitCode = 0;
  int signalNumber = 0;
  std::string reason;
};

// Where an idle period is counted from.
enum class IdleCountStart {
  LastInput,  // the user's last input, however long ago
  Now,        // the later of the last input and this moment
};

struct SessionLockOutcome {
  enum class Kind { Taken, HeldByAnother, Failed };
  Kind kind = Kind::Failed;
  std::string detail;  // the lock's file; for Failed, the reason
};

struct AutostartOutcome {
  bool ok = false;
  std::string message;  // what was done, or why it could not be
};

class IdleSystem {
 public:
  virtual ~IdleSystem() = default;

  // The program's name for messages.
  virtual std::string ProgramName() const = 0;
  virtual void WriteToStandardOutput(const std::string& text) = 0;
  virtual void WriteToStandardError(const std::string& text) = 0;

  // Takes the lock that lets one watcher run per desktop session; it is
  // held until the process ends, however it ends.
  virtual SessionLockOutcome TakeSessionLock() = 0;
  // Connects to the desktop's idle time; the reason when it cannot.
  virtual std::optional<std::string> Connect() = 0;
  // One IdleReached once the user has been idle for `milliseconds` counted
  // from `start`. A later call replaces the earlier one.
  virtual void WatchForIdle(std::uint32_t milliseconds, IdleCountStart start) = 0;
  // Whether something keeps the desktop's own screen saver away now (a
  // video player, a presentation); such a thing sends no event when it
  // ends, hence CheckInhibitionIn.
  virtual bool Inhibited() = 0;
  // One InhibitionCheckDue after `milliseconds`.
  virtual void CheckInhibitionIn(std::uint32_t milliseconds) = 0;

  // Starts run mode in a process of its own; the reason when it cannot.
  // Its end comes as RunModeEnded.
  virtual std::optional<std::string> StartRunMode() = 0;
  // Asks the running run mode to end in order (its settings saved).
  virtual void EndRunMode() = 0;

  // Waits for the next event.
  virtual IdleEvent WaitForEvent() = 0;

  // Enables (copies the autostart entry into the user's autostart folder)
  // or disables (removes it) the watcher's start at each login.
  virtual AutostartOutcome SetAutostart(bool on) = 0;
};

// The platform's idle system for this process, or nothing where the
// system has no such thing (its own screen-saver machinery starts the
// program) or where the platform's own arguments are wrong (the screen
// saver's start then says why). Defined once by each platform folder, as
// is the next.
std::unique_ptr<IdleSystem> CreateIdleSystem(int argc, char** argv);

// The arguments after the program's name without those the platform takes
// for itself wherever they stand (on Linux "--platform=..."): what the idle
// options are read from.
std::vector<std::string> CoreArguments(int argc, char** argv);

}  // namespace dotwander
