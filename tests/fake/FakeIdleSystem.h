// An idle system for the core's tests: the events a test scripts, and a
// log of every call the watcher makes, in order.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "idle/IdleSystem.h"

namespace dotwander::fake {

class FakeIdleSystem final : public IdleSystem {
 public:
  // --- what the test sets ---
  SessionLockOutcome lock{SessionLockOutcome::Kind::Taken, "/run/user/1000/lock"};
  std::optional<std::string> connectFailure;
  std::optional<std::string> runModeFailure;
  // Answers of Inhibited(), one per call; false once used up.
  std::deque<bool> inhibited;
  // Events WaitForEvent returns, in order; when used up the test has
  // failed to end the watcher, and a Failed event ends it.
  std::deque<IdleEvent> events;

  // --- what the watcher did ---
  std::vector<std::string> calls;
  std::string standardOutput;
  std::string standardError;

  // --- IdleSystem ---
  std::string ProgramName() const override { return "dotwander"; }
  void WriteToStandardOutput(const std::string& text) override { standardOutput += text; }
  void WriteToStandardError(const std::string& text) override { standardError += text; }
  SessionLockOutcome TakeSessionLock() override;
  std::optional<std::string> Connect() override;
  void WatchForIdle(std::uint32_t milliseconds, IdleCountStart start) override;
  bool Inhibited() override;
  void CheckInhibitionIn(std::uint32_t milliseconds) override;
  std::optional<std::string> StartRunMode() override;
  void EndRunMode() override;
  IdleEvent WaitForEvent() override;
  AutostartOutcome SetAutostart(bool on) override;
};

IdleEvent Event(IdleEvent::Kind kind, int exitCode = 0, int signalNumber = 0);

}  // namespace dotwander::fake
