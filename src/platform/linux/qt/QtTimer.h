// Message-loop timers on Qt. All of them share one Qt timer that wakes the
// loop on a 10 ms grid (TimerSchedule): ladybugs walk at 20 or 30 ms, so
// their cadence stays exact while their ticks are served together, and
// pauses of any length end less than one grid step late.
#pragma once

#include <QTimer>
#include <functional>
#include <optional>

#include "platform.h"
#include "qt/TickStats.h"
#include "qt/TimerSchedule.h"

namespace dotwander {

// Wakes the message loop when the schedule's next timer falls due.
class TimerWakeup {
 public:
  TimerWakeup();
  TimerWakeup(const TimerWakeup&) = delete;
  TimerWakeup& operator=(const TimerWakeup&) = delete;

  TimerSchedule& Schedule() { return schedule_; }
  // After a timer started: wakes earlier if it falls due before the
  // wake-up already set.
  void Started();

 private:
  void Wake();
  void Arm();

  TimerSchedule schedule_;
  QTimer wake_;
  std::optional<TimerSchedule::Time> armedFor_;
};

class QtTimer final : public PlatformTimer {
 public:
  // `wakeup` must outlive the timer, and so must `stats` unless it is null.
  QtTimer(std::function<void()> onTick, TimerWakeup& wakeup, TickStats* stats);
  ~QtTimer() override;

  void SetInterval(int milliseconds) override;
  void Start() override;
  void Stop() override;

 private:
  void Restart();
  void BeginPeriod();
  void EndPeriod();

  std::function<void()> onTick_;
  TimerWakeup& wakeup_;
  TickStats* stats_;
  TimerSchedule::Timer entry_;
  int interval_ = 0;
  bool running_ = false;
  TickStats::Period period_;
};

}  // namespace dotwander
