/*
 * Joins everything the idle watcher waits for into one stream of events. Connect() gathers facts
 * about the session, lets ChooseIdleSource() pick and keeps the matching source, which the
 * watching and waiting methods then use unchecked, so it must have succeeded first. WaitForEvent()
 * sleeps in one poll() over the signals, the source and the run mode process, with the next
 * inhibition check as its timeout, and hands back one event per call.
 */
#include "idle/LinuxIdleSystem.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "idle/AutostartEntry.h"
#include "idle/IdleSourceChoice.h"
#include "idle/MutterIdleSource.h"
#include "idle/SessionLock.h"
#include "idle/WaylandIdleSource.h"
#include "idle/X11IdleSource.h"
#include "process/Console.h"
#include "process/MonotonicClock.h"
#include "process/TerminationSignals.h"
#include "x11/Xcb.h"

namespace dotwander {
namespace {

IdleEvent EventOf(IdleEvent::Kind kind) {
  IdleEvent event;
  event.kind = kind;
  return event;
}

// `name` with every character that is not plain in a file name replaced.
std::string FileNamePart(std::string name) {
  for (char& c : name) {
    // A Wayland display may be given as a path, and a slash would lead out of the lock's folder:
    // "wayland-/run/user/1000/wayland-0" becomes "wayland-_run_user_1000_wayland-0".
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-';
    if (!plain) c = '_';
  }
  return name;
}

// The X display's name as a file-name part: "x11-NUMBER" for a local
// display, "x11-HOST-NUMBER" for another, so that watchers of two displays of one user do not
// exclude each other.
std::optional<std::string> X11SessionName() {
  char* host = nullptr;
  int display = 0;
  // A null name makes xcb read DISPLAY, and 0 means it could not be parsed. The screen number is
  // not asked for, so ":0" and ":0.1" both give "x11-0" and share one lock.
  if (xcb_parse_display(nullptr, &host, &display, nullptr) == 0) return std::nullopt;
  std::string name = "x11-";
  if (host && *host) name += std::string(host) + "-";
  name += std::to_string(display);
  std::free(host);
  return FileNamePart(name);
}

bool InWaylandSession() { return IsNamedWaylandSession(ReadSessionEnvironment()); }

}  // namespace

LinuxIdleSystem::LinuxIdleSystem(std::string programName, std::string executable,
                                 std::vector<std::string> runModeArguments)
    : programName_(std::move(programName)),
      executable_(std::move(executable)),
      runModeArguments_(std::move(runModeArguments)) {
  // From the start, as the screen saver does: a signal that comes while
  // the watcher connects ends it in order.
  signalFailure_ = termination_signals::Catch();
}

void LinuxIdleSystem::WriteToStandardOutput(const std::string& text) {
  WriteToStandardOutputNow(text);
}

void LinuxIdleSystem::WriteToStandardError(const std::string& text) {
  WriteToStandardErrorNow(text);
}

SessionLockOutcome LinuxIdleSystem::TakeSessionLock() {
  // The constructor cannot return its failure to catch signals, so it is reported here.
  if (signalFailure_) {
    return {SessionLockOutcome::Kind::Failed,
            "cannot catch termination signals: " + *signalFailure_};
  }
  // A Wayland session's lock is named after its compositor's socket, even
  // where Xwayland gives it an X display too.
  if (InWaylandSession()) {
    // getenv() cannot give null here: InWaylandSession() has just required a name that is not
    // empty.
    return TakeSessionLockFile(
        FileNamePart("wayland-" + std::string(std::getenv("WAYLAND_DISPLAY"))));
  }
  const auto session = X11SessionName();
  if (!session) return {SessionLockOutcome::Kind::Failed, xcb::CannotOpenDisplayMessage()};
  return TakeSessionLockFile(*session);
}

std::optional<std::string> LinuxIdleSystem::Connect() {
  IdleSessionFacts facts;
  facts.waylandSession = InWaylandSession();
  const char* display = std::getenv("DISPLAY");
  facts.x11Display = display && *display;
  std::unique_ptr<WaylandIdleSource> wayland;
  std::unique_ptr<MutterIdleSource> mutter;
  std::string mutterError;
  if (facts.waylandSession) {
    wayland = WaylandIdleSource::Connect();
    facts.waylandConnected = wayland != nullptr;
    if (wayland) {
      facts.extIdleNotifier = wayland->OffersExtIdle();
      facts.kdeIdle = wayland->OffersKdeIdle();
      facts.waylandSeat = wayland->OffersSeat();
    }
    // Only asked where no protocol answers: the bus is GNOME's last resort.
    if (!(facts.waylandSeat && (facts.extIdleNotifier || facts.kdeIdle))) {
      mutter = MutterIdleSource::Connect(mutterError);
      facts.mutterIdleMonitor = mutter != nullptr;
    }
  }
  const IdleSourceChoice choice = ChooseIdleSource(facts);
  std::string error;
  switch (choice.kind) {
    // Only this case can leave source_ null. The other kinds are chosen from facts that are true
    // only when their connection exists.
    case IdleSourceKind::X11:
      source_ = X11IdleSource::Connect(error);
      break;
    case IdleSourceKind::WaylandExtIdle:
    case IdleSourceKind::WaylandKdeIdle:
      source_ = std::move(wayland);
      break;
    case IdleSourceKind::MutterIdleMonitor:
      source_ = std::move(mutter);
      break;
    case IdleSourceKind::None: {
      std::string reason = choice.reason;
      if (facts.waylandSession && !facts.waylandConnected) {
        reason += " \"" + std::string(std::getenv("WAYLAND_DISPLAY")) + "\"";
      }
      // The bus error is added only when the compositor was reached; otherwise the failed
      // connection is the whole reason.
      if (!mutterError.empty() && !facts.mutterIdleMonitor && facts.waylandConnected) {
        reason += " (" + mutterError + ")";
      }
      return reason;
    }
  }
  if (!source_) return error;
  return std::nullopt;
}

void LinuxIdleSystem::WatchForIdle(std::uint32_t milliseconds, IdleCountStart start) {
  source_->WatchForIdle(milliseconds, start);
}

bool LinuxIdleSystem::Inhibited() { return source_->Inhibited(); }

void LinuxIdleSystem::CheckInhibitionIn(std::uint32_t milliseconds) {
  // There is one deadline: a further call before it passes replaces it.
  inhibitionCheckAt_ = MonotonicMilliseconds() + milliseconds;
}

std::optional<std::string> LinuxIdleSystem::StartRunMode() {
  // Returns once exec has succeeded or failed, because Start() waits on the pipe the child reports
  // through.
  return runMode_.Start(executable_, programName_, runModeArguments_);
}

// Does not wait for the process; its end arrives later as RunModeEnded from WaitForEvent().
void LinuxIdleSystem::EndRunMode() { runMode_.AskToEnd(); }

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
      // Testing this first also keeps the unsigned subtraction below from wrapping. With the check
      // due at 5000 and now 4200 the timeout is 800; when poll() then returns 0, the next round
      // finds the time reached.
      if (now >= *inhibitionCheckAt_) {
        inhibitionCheckAt_.reset();
        return EventOf(IdleEvent::Kind::InhibitionCheckDue);
      }
      timeout = static_cast<int>(*inhibitionCheckAt_ - now);
    }
    pollfd watched[] = {{termination_signals::ReadEnd(), POLLIN, 0},
                        {source_->FileDescriptor(), POLLIN, 0},
                        {runMode_.FileDescriptor(), POLLIN, 0}};
    // Run mode's entry stands last so that a count of 2 leaves it out while no process runs.
    const int ready = poll(watched, runMode_.Running() ? 3 : 2, timeout);
    if (ready < 0) {
      // The next round works the timeout out again from the deadline, so interruptions do not
      // lengthen the wait.
      if (errno == EINTR) continue;
      return {IdleEvent::Kind::Failed, 0, 0, std::string("poll: ") + std::strerror(errno)};
    }
    if (watched[0].revents != 0 && termination_signals::TakeSignals()) {
      return EventOf(IdleEvent::Kind::EndRequested);
    }
    if (runMode_.Running() && watched[2].revents != 0) {
      // Collect() reaps the child and closes its descriptor, which would otherwise stay readable
      // and wake every later poll() at once. A child killed by SIGTERM gives exit code -1 and
      // signal 15.
      const RunModeProcess::End end = runMode_.Collect();
      return {IdleEvent::Kind::RunModeEnded, end.exitCode, end.signalNumber, {}};
    }
    // The source's descriptor is handled at the top of the loop.
  }
}

AutostartOutcome LinuxIdleSystem::SetAutostart(bool on) {
  return SetAutostartEntry(on, InstalledAutostartEntry(executable_), UserAutostartFolder());
}

}  // namespace dotwander
