/*
 * Runs timers on a virtual clock. Timers enter themselves in the clock's list and leave it on
 * destruction, so the clock must outlive them. Advance() repeatedly takes the earliest due timer
 * and runs its handler.
 */
#include "FakeClock.h"

#include <algorithm>
#include <utility>

namespace dotwander::fake {

FakeTimer::FakeTimer(FakeClock& clock, std::function<void()> onTick)
    : clock_(clock), onTick_(std::move(onTick)) {
  clock_.timers_.push_back(this);
}

FakeTimer::~FakeTimer() { std::erase(clock_.timers_, this); }

void FakeTimer::SetInterval(int milliseconds) {
  ++setIntervalCalls_;
  interval_ = milliseconds;
  if (running_) dueAt_ = clock_.now_ + interval_;
}

void FakeTimer::Start() {
  ++startCalls_;
  running_ = true;
  dueAt_ = clock_.now_ + interval_;
}

void FakeTimer::Stop() { running_ = false; }

std::unique_ptr<FakeTimer> FakeClock::CreateTimer(std::function<void()> onTick) {
  return std::make_unique<FakeTimer>(*this, std::move(onTick));
}

FakeTimer* FakeClock::NextDue(std::int64_t until) const {
  FakeTimer* next = nullptr;
  for (FakeTimer* timer : timers_) {
    // An interval below 1 would leave the timer due at the same instant after each tick, and
    // Advance() would never finish.
    if (!timer->running_ || timer->interval_ < 1 || timer->dueAt_ > until) continue;
    // Timers are kept oldest first, so the first of equal times wins.
    if (next == nullptr || timer->dueAt_ < next->dueAt_) next = timer;
  }
  return next;
}

void FakeClock::Advance(std::int64_t milliseconds) {
  const std::int64_t until = now_ + milliseconds;
  while (FakeTimer* timer = NextDue(until)) {
    now_ = std::max(now_, timer->dueAt_);
    // Set before the handler runs, so its own Start() or SetInterval() wins. With interval 20 from
    // time 0, Advance(50) ticks at 20 and 40.
    timer->dueAt_ = now_ + timer->interval_;
    ++timer->ticks_;
    // A copy, because the handler may destroy its own timer.
    const std::function<void()> onTick = timer->onTick_;
    onTick();
  }
  now_ = until;
}

}  // namespace dotwander::fake
