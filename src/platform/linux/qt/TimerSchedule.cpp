/*
 * Keeps the due times of the added timers and ticks those that have fallen due. RunDue() works in
 * two passes: it first collects a batch and moves every due time on, then ticks the batch. A tick
 * may start, stop or remove timers or call RunDue() again, so each slot is checked anew before its
 * tick.
 */
#include "qt/TimerSchedule.h"

#include <algorithm>

namespace dotwander {

void TimerSchedule::Add(Timer& timer) { timers_.push_back(&timer); }

void TimerSchedule::Remove(Timer& timer) {
  std::erase(timers_, &timer);
  // Slots are nulled, not erased, because RunDue() may be iterating over the batch.
  for (std::vector<Timer*>* batch : batches_) std::ranges::replace(*batch, &timer, nullptr);
}

void TimerSchedule::Start(Timer& timer, Duration period, Time now) {
  // The minimum also keeps RunDue() from dividing by zero.
  timer.period_ = std::max<Duration>(period, std::chrono::milliseconds(1));
  timer.due_ = now + timer.period_;
  timer.running_ = true;
  timer.pendingIn_ = 0;
}

void TimerSchedule::Stop(Timer& timer) {
  timer.running_ = false;
  timer.pendingIn_ = 0;
}

void TimerSchedule::RunDue(Time now, const std::function<void()>& beforeTicks) {
  const std::uint64_t batchId = ++lastBatch_;
  std::vector<Timer*> batch;
  for (Timer* timer : timers_) {
    if (!timer->running_ || timer->ticking_ || timer->due_ > now) continue;
    // Periods missed while the loop was busy are dropped, not made up.
    const auto missed = (now - timer->due_) / timer->period_;
    // Due at 100 with period 20 and now 145: two periods are missed, so the next due time is 160.
    timer->due_ += (missed + 1) * timer->period_;
    timer->pendingIn_ = batchId;
    batch.push_back(timer);
  }
  if (batch.empty()) return;
  if (beforeTicks) beforeTicks();

  batches_.push_back(&batch);
  for (Timer*& slot : batch) {
    // A nested RunDue() that collected this timer again has replaced its batch number and ticked
    // it, so the outer batch passes it over.
    if (!slot || slot->pendingIn_ != batchId) continue;
    Timer& timer = *slot;
    timer.pendingIn_ = 0;
    timer.ticking_ = true;
    timer.onTick_();
    // The tick may have removed its own timer.
    if (slot) slot->ticking_ = false;
  }
  batches_.pop_back();
}

std::optional<TimerSchedule::Time> TimerSchedule::NextWake() const {
  std::optional<Time> earliest;
  for (const Timer* timer : timers_) {
    // RunDue() would skip a ticking timer, so waking for it would serve nothing.
    if (!timer->running_ || timer->ticking_) continue;
    if (!earliest || timer->due_ < *earliest) earliest = timer->due_;
  }
  if (!earliest) return std::nullopt;
  return GridPointAtOrAfter(*earliest);
}

TimerSchedule::Time TimerSchedule::GridPointAtOrAfter(Time t) const {
  const Duration sinceEpoch = t.time_since_epoch();
  // Rounds up: on a 10 ms grid 41 ms becomes 50, while 40 stays 40.
  const auto steps = (sinceEpoch + grid_ - Duration(1)) / grid_;
  return Time(steps * grid_);
}

}  // namespace dotwander
