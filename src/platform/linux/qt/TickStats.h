// Counts of timer ticks for the load script: how many ticks the timers
// delivered, and how many their intervals promised over the time they ran.
// Only made when DOTWANDER_TICK_STATS names a file; written when the
// platform ends.
#pragma once

#include <chrono>
#include <map>
#include <set>
#include <string>

namespace dotwander {

class TickStats {
 public:
  using Clock = std::chrono::steady_clock;

  // One stretch of a timer running at one interval.
  struct Period {
    Clock::time_point start;
    int interval = 0;
  };

  explicit TickStats(std::string path) : path_(std::move(path)) {}
  ~TickStats();

  void Delivered(int interval) { ++counts_[Bucket(interval)].delivered; }
  void Ended(const Period& period, Clock::time_point end);
  // The periods of timers still running when the file is written.
  void Running(const Period* period) { running_.insert(period); }
  void NotRunning(const Period* period) { running_.erase(period); }

 private:
  struct Counts {
    long long delivered = 0;
    double nominal = 0;
  };
  // Walking cadences and the input watch are counted apart; all pauses,
  // each of its own length, go together.
  static int Bucket(int interval);

  std::string path_;
  std::map<int, Counts> counts_;
  std::set<const Period*> running_;
};

}  // namespace dotwander
