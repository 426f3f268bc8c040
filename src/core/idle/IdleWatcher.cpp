#include "idle/IdleWatcher.h"

#include <algorithm>

namespace dotwander {

IdleWatcher::IdleWatcher(IdleSystem& system, std::uint32_t idleMilliseconds)
    : system_(system), idleMilliseconds_(idleMilliseconds) {}

int IdleWatcher::Run() {
  const SessionLockOutcome lock = system_.TakeSessionLock();
  switch (lock.kind) {
    case SessionLockOutcome::Kind::Taken:
      break;
    case SessionLockOutcome::Kind::HeldByAnother:
      system_.WriteToStandardError(system_.ProgramName() +
                                   ": an idle watcher already runs in this session (lock " +
                                   lock.detail + ")\n");
      return 1;
    case SessionLockOutcome::Kind::Failed:
      return Fail(lock.detail);
  }
  if (const auto failure = system_.Connect()) return Fail(*failure);
  // Counted from the start: a watcher started by hand and left alone shows
  // the ladybugs one full idle time later, however long the desktop had
  // been idle before.
  system_.WatchForIdle(idleMilliseconds_, IdleCountStart::Now);
  state_ = State::Watching;

  for (;;) {
    const IdleEvent event = system_.WaitForEvent();
    std::optional<int> exitCode;
    switch (event.kind) {
      case IdleEvent::Kind::IdleReached:
        exitCode = OnIdleReached();
        break;
      case IdleEvent::Kind::InhibitionCheckDue:
        exitCode = OnInhibitionCheckDue();
        break;
      case IdleEvent::Kind::RunModeEnded:
        exitCode = OnRunModeEnded(event);
        break;
      case IdleEvent::Kind::EndRequested:
        exitCode = OnEndRequested();
        break;
      case IdleEvent::Kind::Failed:
        exitCode = Fail(event.reason);
        break;
    }
    if (exitCode) return *exitCode;
  }
}

std::optional<int> IdleWatcher::OnIdleReached() {
  if (state_ != State::Watching) return std::nullopt;
  if (system_.Inhibited()) {
    state_ = State::Inhibited;
    system_.CheckInhibitionIn(InhibitionCheckInterval());
    return std::nullopt;
  }
  if (const auto failure = system_.StartRunMode()) return Fail(*failure);
  state_ = State::Running;
  return std::nullopt;
}

std::optional<int> IdleWatcher::OnInhibitionCheckDue() {
  if (state_ != State::Inhibited) return std::nullopt;
  if (system_.Inhibited()) {
    system_.CheckInhibitionIn(InhibitionCheckInterval());
    return std::nullopt;
  }
  // The end of a video is no input, but the user was not idle in front of
  // it: one full idle time from now on.
  state_ = State::Watching;
  system_.WatchForIdle(idleMilliseconds_, IdleCountStart::Now);
  return std::nullopt;
}

std::optional<int> IdleWatcher::OnRunModeEnded(const IdleEvent& event) {
  if (state_ != State::Running && state_ != State::Ending) return std::nullopt;
  const bool ending = state_ == State::Ending;
  state_ = State::Watching;  // no run mode runs any more
  if (event.exitCode != 0) {
    // Run mode has shown its own error already; starting it again at every
    // idle period would show it again and again.
    return Fail(event.exitCode < 0
                    ? "run mode was ended by signal " + std::to_string(event.signalNumber)
                    : "run mode ended with exit code " + std::to_string(event.exitCode));
  }
  if (ending) return 0;
  // Input ended run mode: the next idle period counts from it.
  system_.WatchForIdle(idleMilliseconds_, IdleCountStart::LastInput);
  return std::nullopt;
}

std::optional<int> IdleWatcher::OnEndRequested() {
  switch (state_) {
    case State::Watching:
    case State::Inhibited:
      return 0;
    case State::Running:
      // Run mode saves its settings and ends; its end ends the watcher.
      state_ = State::Ending;
      system_.EndRunMode();
      return std::nullopt;
    case State::Ending:
      return std::nullopt;
  }
  return std::nullopt;
}

int IdleWatcher::Fail(const std::string& reason) {
  system_.WriteToStandardError(system_.ProgramName() + ": " + reason + "\n");
  if (state_ == State::Running || state_ == State::Ending) system_.EndRunMode();
  return 1;
}

std::uint32_t IdleWatcher::InhibitionCheckInterval() const {
  return std::min(idleMilliseconds_, kLongestInhibitionCheckMilliseconds);
}

}  // namespace dotwander
