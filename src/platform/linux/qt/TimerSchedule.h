// Timers that share their wake-ups. Each timer keeps its own exact due
// time and period, but the message loop is woken only at the points of a
// fixed grid, and each wake-up serves every timer that has fallen due. With
// 99 ladybugs ticking every 20 or 30 ms that is at most one wake-up per grid
// step instead of one per tick. A period that is a multiple of the grid
// keeps its exact cadence; any other is late by less than one grid step at
// each tick, without drifting.
//
// The schedule only decides; whoever owns it wakes the loop at NextWake()
// and calls RunDue() then.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace dotwander {

class TimerSchedule {
 public:
  using Clock = std::chrono::steady_clock;
  using Time = Clock::time_point;
  using Duration = Clock::duration;

  class Timer {
   public:
    explicit Timer(std::function<void()> onTick) : onTick_(std::move(onTick)) {}
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

   private:
    friend class TimerSchedule;
    std::function<void()> onTick_;
    Duration period_{};
    Time due_{};
    bool running_ = false;
    bool ticking_ = false;         // its tick is running (and may run a nested loop)
    std::uint64_t pendingIn_ = 0;  // the batch that is to tick it next, or 0
  };

  explicit TimerSchedule(Duration grid) : grid_(grid) {}
  TimerSchedule(const TimerSchedule&) = delete;
  TimerSchedule& operator=(const TimerSchedule&) = delete;

  // A timer must be added before it is started and removed before it is
  // destroyed; removing is allowed at any time, also from its own tick.
  void Add(Timer& timer);
  void Remove(Timer& timer);

  // Starts the timer, or restarts its period: the first tick falls due one
  // period after `now`. Periods under a millisecond count as one.
  void Start(Timer& timer, Duration period, Time now);
  void Stop(Timer& timer);

  // Ticks every running timer that is due at `now`, once, in the order the
  // timers were added. Each one's next due time is set first, skipping the
  // periods it missed, and then `beforeTicks` runs, so that the owner can
  // arm the next wake-up before a tick opens a nested loop. Within that
  // nested loop RunDue may run again; a timer whose own tick is still
  // running is not ticked there (as a message-loop timer is not re-entered),
  // and a timer stopped, restarted or removed by an earlier tick of the same
  // wake-up is not ticked for it.
  void RunDue(Time now, const std::function<void()>& beforeTicks = {});

  // The grid point at or after the earliest due time of the running timers
  // whose ticks are not running; none when there is no such timer.
  std::optional<Time> NextWake() const;

 private:
  Time GridPointAtOrAfter(Time t) const;

  Duration grid_;
  std::vector<Timer*> timers_;
  // The ticks still to run of each RunDue on the stack, innermost last;
  // Remove() clears a removed timer from them.
  std::vector<std::vector<Timer*>*> batches_;
  std::uint64_t lastBatch_ = 0;
};

}  // namespace dotwander
