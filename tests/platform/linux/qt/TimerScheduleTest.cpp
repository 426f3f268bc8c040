// The Qt loop's timer schedule: ticks on a shared grid, restarts and stops,
// missed periods, and ticks that change or nest in one another.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "qt/TimerSchedule.h"

namespace dotwander {
namespace {

using std::chrono::milliseconds;
using Time = TimerSchedule::Time;

Time At(int ms) { return Time(milliseconds(ms)); }
int Ms(Time t) {
  return static_cast<int>(std::chrono::duration_cast<milliseconds>(t.time_since_epoch()).count());
}

// A schedule on a 10 ms grid, its timers by name, and the ticks they gave
// as (name, time in ms), the way the message loop drives it.
struct Loop {
  TimerSchedule schedule{milliseconds(10)};
  std::map<std::string, std::unique_ptr<TimerSchedule::Timer>> timers;
  std::vector<std::pair<std::string, int>> ticks;
  std::map<std::string, std::function<void()>> onTick;  // run after the tick is recorded
  Time now = At(0);
  int wakeUps = 0;

  TimerSchedule::Timer& Add(const std::string& name) {
    auto timer = std::make_unique<TimerSchedule::Timer>([this, name] {
      ticks.emplace_back(name, Ms(now));
      if (onTick.count(name)) onTick[name]();
    });
    schedule.Add(*timer);
    return *(timers[name] = std::move(timer));
  }
  void Start(const std::string& name, int periodMs) {
    schedule.Start(*timers.at(name), milliseconds(periodMs), now);
  }
  void Remove(const std::string& name) {
    schedule.Remove(*timers.at(name));
    timers.erase(name);
  }
  // Wakes as the owner would, until `endMs`.
  void RunUntil(int endMs) {
    while (const auto wake = schedule.NextWake()) {
      if (*wake > At(endMs)) break;
      now = std::max(now, *wake);
      ++wakeUps;
      schedule.RunDue(now);
    }
    now = At(endMs);
  }
  std::vector<int> TicksOf(const std::string& name) const {
    std::vector<int> at;
    for (const auto& [who, ms] : ticks) {
      if (who == name) at.push_back(ms);
    }
    return at;
  }
};

std::vector<int> Steps(int first, int step, int count) {
  std::vector<int> at;
  for (int i = 0; i < count; ++i) at.push_back(first + i * step);
  return at;
}

// Timers started at odd moments tick on the grid, each with its own exact
// cadence, and share their wake-ups; a period off the grid keeps its
// average and is never a grid step late.
TEST(TimerSchedule, TicksOnTheGridWithEachTimersOwnCadence) {
  Loop loop;
  loop.Add("walk20");
  loop.Add("walk30");
  loop.Add("pause537");
  loop.now = At(3);
  loop.Start("walk20", 20);
  loop.now = At(7);
  loop.Start("walk30", 30);
  loop.Start("pause537", 537);
  loop.RunUntil(3000);

  EXPECT_EQ(loop.TicksOf("walk20"), Steps(30, 20, 149));
  EXPECT_EQ(loop.TicksOf("walk30"), Steps(40, 30, 99));
  std::vector<int> pauseTicks;
  for (int k = 1; 7 + k * 537 <= 3000; ++k) pauseTicks.push_back((7 + k * 537 + 9) / 10 * 10);
  EXPECT_EQ(loop.TicksOf("pause537"), pauseTicks);
  // Every wake-up served ticks, and ticks due at one grid point shared one.
  std::set<int> tickTimes;
  for (const auto& tick : loop.ticks) tickTimes.insert(tick.second);
  EXPECT_EQ(loop.wakeUps, static_cast<int>(tickTimes.size()));
  EXPECT_LT(tickTimes.size(), loop.ticks.size());
}

// Restarting a period, stopping, and periods under a millisecond.
TEST(TimerSchedule, StartRestartsThePeriodAndStopEndsTheTicks) {
  Loop loop;
  loop.Add("a");
  loop.Add("zero");
  loop.Start("a", 20);
  loop.RunUntil(45);    // ticks at 20 and 40
  loop.Start("a", 20);  // at 45: next due at 65, served at 70
  loop.RunUntil(75);
  EXPECT_EQ(loop.TicksOf("a"), (std::vector<int>{20, 40, 70}));

  loop.schedule.Stop(*loop.timers.at("a"));
  loop.RunUntil(500);
  EXPECT_EQ(loop.TicksOf("a").size(), 3u);
  EXPECT_FALSE(loop.schedule.NextWake());

  loop.Start("zero", 0);  // at 500: ticks at every wake-up, without spinning
  loop.RunUntil(540);
  EXPECT_EQ(loop.TicksOf("zero"), (std::vector<int>{510, 520, 530, 540}));
}

// A loop that was held up drops the periods it missed instead of making
// them up in a burst, and keeps the timer's phase.
TEST(TimerSchedule, MissedPeriodsAreDropped) {
  Loop loop;
  loop.Add("a");
  loop.Start("a", 20);
  loop.now = At(135);
  loop.schedule.RunDue(loop.now);
  loop.RunUntil(200);
  EXPECT_EQ(loop.TicksOf("a"), (std::vector<int>{135, 140, 160, 180, 200}));
}

// What one tick does to the others of the same wake-up: a timer removed,
// stopped or restarted by an earlier tick is not ticked for it, and a timer
// may remove itself from its own tick.
TEST(TimerSchedule, TicksSeeWhatEarlierTicksOfTheWakeUpChanged) {
  Loop loop;
  for (const char* name : {"first", "removed", "stopped", "restarted", "self", "last"}) {
    loop.Add(name);
    loop.Start(name, 20);
  }
  bool changed = false;
  loop.onTick["first"] = [&] {
    if (std::exchange(changed, true)) return;
    loop.Remove("removed");
    loop.schedule.Stop(*loop.timers.at("stopped"));
    loop.Start("restarted", 20);  // at 20: due again at 40
  };
  loop.onTick["self"] = [&] { loop.Remove("self"); };
  loop.RunUntil(40);
  EXPECT_EQ(loop.TicksOf("first"), (std::vector<int>{20, 40}));
  EXPECT_TRUE(loop.TicksOf("removed").empty());
  EXPECT_TRUE(loop.TicksOf("stopped").empty());
  EXPECT_EQ(loop.TicksOf("restarted"), (std::vector<int>{40}));
  EXPECT_EQ(loop.TicksOf("self"), (std::vector<int>{20}));
  EXPECT_EQ(loop.TicksOf("last"), (std::vector<int>{20, 40}));
}

// A tick that opens a nested loop (a message box) lets the other timers
// tick inside it, but is not re-entered itself; when it returns, it ticks
// again at its next due time.
TEST(TimerSchedule, ANestedLoopTicksTheOthersButNotTheTimerInside) {
  Loop loop;
  loop.Add("other");
  loop.Add("box");
  loop.Start("other", 20);
  loop.Start("box", 20);
  bool boxShown = false;
  loop.onTick["box"] = [&] {
    if (boxShown) return;
    boxShown = true;
    loop.RunUntil(100);  // the box stays open until 100
  };
  loop.RunUntil(150);
  EXPECT_EQ(loop.TicksOf("other"), Steps(20, 20, 7));
  EXPECT_EQ(loop.TicksOf("box"), (std::vector<int>{20, 100, 120, 140}));
}

}  // namespace
}  // namespace dotwander
