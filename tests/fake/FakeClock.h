// Virtual time for the fake platform, and the message-loop timers that run
// on it. Nothing fires by itself: a test moves time on with Advance().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform.h"

namespace dotwander::fake {

class FakeClock;

class FakeTimer final : public PlatformTimer {
 public:
  FakeTimer(FakeClock& clock, std::function<void()> onTick);
  ~FakeTimer() override;
  void SetInterval(int milliseconds) override;
  void Start() override;
  void Stop() override;

  int Interval() const { return interval_; }
  bool Running() const { return running_; }
  // The virtual time of the next tick; meaningful only while running.
  std::int64_t DueAt() const { return dueAt_; }
  int Ticks() const { return ticks_; }
  int SetIntervalCalls() const { return setIntervalCalls_; }
  int StartCalls() const { return startCalls_; }

 private:
  friend class FakeClock;
  FakeClock& clock_;
  std::function<void()> onTick_;
  int interval_ = 0;
  bool running_ = false;
  std::int64_t dueAt_ = 0;
  int ticks_ = 0;
  int setIntervalCalls_ = 0;
  int startCalls_ = 0;
};

class FakeClock {
 public:
  std::int64_t Now() const { return now_; }
  // Moves virtual time on by `milliseconds`, firing on the way every timer
  // that falls due, in time order (ties in creation order). A timer's next
  // tick is one period after the one that fired, unless its handler
  // restarts or stops it. A timer with an interval below 1 never fires.
  void Advance(std::int64_t milliseconds);
  // Fires the timers due now or earlier, without moving time.
  void FireDue() { Advance(0); }
  std::unique_ptr<FakeTimer> CreateTimer(std::function<void()> onTick);
  // The live timers, oldest first.
  const std::vector<FakeTimer*>& Timers() const { return timers_; }

 private:
  friend class FakeTimer;
  FakeTimer* NextDue(std::int64_t until) const;

  std::int64_t now_ = 0;
  std::vector<FakeTimer*> timers_;
};

}  // namespace dotwander::fake
