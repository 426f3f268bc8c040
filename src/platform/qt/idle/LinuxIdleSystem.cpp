/*
 * Gives an idle watcher its Linux side: termination signals, a lock per display, an X11 idle
 * source, the run-mode process and autostart. WaitForEvent is the centre and turns up to three
 * descriptors and one deadline into a single IdleEvent per call. Connect must succeed before
 * WatchForIdle, Inhibited or WaitForEvent, since they go through source_. A failure to catch
 * signals is kept by the constructor and reported by TakeSessionLock.
 */
#include "LinuxIdleSystem.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "AutostartEntry.h"
#include "SessionLock.h"
#include "TerminationSignals.h"
#include "X11IdleSource.h"

namespace dotwander {
namespace {

// Counts on a clock that setting the system time does not move, so a deadline holds. 5 s and
// 250,000,000 ns give 5000 + 250 = 5250.
std::uint64_t MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

IdleEvent EventOf(IdleEvent::Kind kind) {
  IdleEvent event;
  event.kind = kind;
  return event;
}

// The X display's name as a file-name part: "x11-NUMBER" for a local
// display, "x11-HOST-NUMBER" for another, so that watchers of two displays of one user do not
// exclude each other.
std::optional<std::string> X11SessionName() {
  char* host = nullptr;
  int display = 0;
  // xcb_parse_display returns 0 on failure; null as its first argument makes it read DISPLAY.
  if (xcb_parse_display(nullptr, &host, &display, nullptr) == 0) return std::nullopt;
  std::string name = "x11-";
  if (host && *host) name += std::string(host) + "-";
  name += std::to_string(display);
  std::free(host);
  // A character such as '/' would change the path the name becomes part of, so whatever is not
  // plain turns into '_'.
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-';
    if (!plain) c = '_';
  }
  return name;
}

std::string ExecutablePath(const char* argv0) {
  std::error_code error;
  // When the link cannot be read the path is empty, and argv[0] or the fixed name is used below.
  std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
  // An upgrade replaced the file: run mode starts the new one.
  constexpr std::string_view kReplaced = " (deleted)";
  if (path.ends_with(kReplaced)) path.resize(path.size() - kReplaced.size());
  if (!error) return path;
  return argv0 ? argv0 : "dotwander";
}

}  // namespace

LinuxIdleSystem::LinuxIdleSystem(std::string programName, std::string executable)
    : programName_(std::move(programName)), executable_(std::move(executable)) {
  // From the start, as the screen saver does: a signal that comes while
  // the watcher connects ends it in order.
  signalFailure_ = termination_signals::Catch();
}

void LinuxIdleSystem::WriteToStandardOutput(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void LinuxIdleSystem::WriteToStandardError(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

SessionLockOutcome LinuxIdleSystem::TakeSessionLock() {
  if (signalFailure_) {
    return {SessionLockOutcome::Kind::Failed,
            "cannot catch termination signals: " + *signalFailure_};
  }
  const auto session = X11SessionName();
  if (!session) {
    const char* display = std::getenv("DISPLAY");
    return {SessionLockOutcome::Kind::Failed,
            display && *display ? "Cannot open the X display \"" + std::string(display) + "\""
                                : "Cannot open an X display: DISPLAY is not set"};
  }
  return TakeSessionLockFile(*session);
}

std::optional<std::string> LinuxIdleSystem::Connect() {
  std::string error;
  source_ = X11IdleSource::Connect(error);
  if (!source_) return error;
  return std::nullopt;
}

void LinuxIdleSystem::WatchForIdle(std::uint32_t milliseconds, IdleCountStart start) {
  source_->WatchForIdle(milliseconds, start);
}

bool LinuxIdleSystem::Inhibited() { return source_->Inhibited(); }

void LinuxIdleSystem::CheckInhibitionIn(std::uint32_t milliseconds) {
  // Holds one deadline: a second call replaces the first, and WaitForEvent reports it once and
  // clears it.
  inhibitionCheckAt_ = MonotonicMilliseconds() + milliseconds;
}

std::optional<std::string> LinuxIdleSystem::StartRunMode() {
  return runMode_.Start(executable_, programName_);
}

void LinuxIdleSystem::EndRunMode() { runMode_.AskToEnd(); }

// Blocks until there is one event to report. Each round first handles what the source has already
// read, since poll would not wake for it, then checks the deadline, then polls. A timeout just
// starts another round, in which the deadline is found due.
IdleEvent LinuxIdleSystem::WaitForEvent() {
  for (;;) {
    // Replies read since the last wait may have brought events along.
    switch (source_->HandleArrived()) {
      case IdleSource::Readable::IdleReached:
        return EventOf(IdleEvent::Kind::IdleReached);
      case IdleSource::Readable::Lost:
        return {IdleEvent::Kind::Failed, 0, 0, "lost the connection to the desktop"};
      case IdleSource::Readable::Nothing:
        break;
    }
    int timeout = -1;
    if (inhibitionCheckAt_) {
      const std::uint64_t now = MonotonicMilliseconds();
      if (now >= *inhibitionCheckAt_) {
        inhibitionCheckAt_.reset();
        return EventOf(IdleEvent::Kind::InhibitionCheckDue);
      }
      // With the deadline at 10,000 and now at 9,400, poll waits 600 ms; without a deadline, -1
      // makes it wait for a descriptor alone.
      timeout = static_cast<int>(*inhibitionCheckAt_ - now);
    }
    pollfd watched[] = {{termination_signals::ReadEnd(), POLLIN, 0},
                        {source_->FileDescriptor(), POLLIN, 0},
                        {runMode_.FileDescriptor(), POLLIN, 0}};
    // The run-mode entry stands last so that the count can leave it off while no process runs.
    const int ready = poll(watched, runMode_.Running() ? 3 : 2, timeout);
    if (ready < 0) {
      // An interrupted wait starts over, and the timeout is worked out afresh from the fixed
      // deadline.
      if (errno == EINTR) continue;
      return {IdleEvent::Kind::Failed, 0, 0, std::string("poll: ") + std::strerror(errno)};
    }
    // A request to end is looked at before the end of run mode, so it wins when both arrive
    // together.
    if (watched[0].revents != 0 && termination_signals::TakeSignals()) {
      return EventOf(IdleEvent::Kind::EndRequested);
    }
    if (runMode_.Running() && watched[2].revents != 0) {
      const RunModeProcess::End end = runMode_.Collect();
      return {IdleEvent::Kind::RunModeEnded, end.exitCode, end.signalNumber, {}};
    }
    // The source's descriptor is handled at the top of the loop.
  }
}

AutostartOutcome LinuxIdleSystem::SetAutostart(bool on) {
  return SetAutostartEntry(on, InstalledAutostartEntry(executable_), UserAutostartFolder());
}

std::unique_ptr<IdleSystem> CreateIdleSystem(int argc, char** argv) {
  static_cast<void>(argc);
  const std::string executable = ExecutablePath(argc > 0 ? argv[0] : nullptr);
  return std::make_unique<LinuxIdleSystem>(std::filesystem::path(executable).filename().string(),
                                           executable);
}

}  // namespace dotwander
