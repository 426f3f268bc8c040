/*
 * Plays the system around an idle watcher from a script. The test fills in the answers and queues
 * beforehand; most methods append a line to one shared call log, so the order of calls can be
 * checked across methods. WaitForEvent() leaves no line there.
 */
#include "FakeIdleSystem.h"

namespace dotwander::fake {

IdleEvent Event(IdleEvent::Kind kind, int exitCode, int signalNumber) {
  IdleEvent event;
  event.kind = kind;
  event.exitCode = exitCode;
  event.signalNumber = signalNumber;
  return event;
}

SessionLockOutcome FakeIdleSystem::TakeSessionLock() {
  calls.push_back("lock");
  return lock;
}

std::optional<std::string> FakeIdleSystem::Connect() {
  calls.push_back("connect");
  return connectFailure;
}

void FakeIdleSystem::WatchForIdle(std::uint32_t milliseconds, IdleCountStart start) {
  calls.push_back("watch " + std::to_string(milliseconds) +
                  (start == IdleCountStart::Now ? " from now" : " from last input"));
}

bool FakeIdleSystem::Inhibited() {
  bool answer = false;
  // Each question uses up one scripted answer, and once they run out the answer is no.
  if (!inhibited.empty()) {
    answer = inhibited.front();
    inhibited.pop_front();
  }
  calls.push_back(answer ? "inhibited? yes" : "inhibited? no");
  return answer;
}

void FakeIdleSystem::CheckInhibitionIn(std::uint32_t milliseconds) {
  calls.push_back("check inhibition in " + std::to_string(milliseconds));
}

std::optional<std::string> FakeIdleSystem::StartRunMode() {
  calls.push_back("start run mode");
  return runModeFailure;
}

void FakeIdleSystem::EndRunMode() { calls.push_back("end run mode"); }

IdleEvent FakeIdleSystem::WaitForEvent() {
  // An empty queue yields a Failed event with a reason instead of blocking, so a script that is
  // too short cannot hang here.
  if (events.empty()) {
    IdleEvent end = Event(IdleEvent::Kind::Failed);
    end.reason = "the test's events ran out";
    return end;
  }
  IdleEvent next = events.front();
  events.pop_front();
  return next;
}

AutostartOutcome FakeIdleSystem::SetAutostart(bool on) {
  calls.push_back(on ? "autostart on" : "autostart off");
  return {true, on ? "on" : "off"};
}

}  // namespace dotwander::fake
