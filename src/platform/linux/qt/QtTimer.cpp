#include "qt/QtTimer.h"

#include <chrono>

namespace dotwander {
namespace {

constexpr std::chrono::milliseconds kWakeGrid{10};

}  // namespace

TimerWakeup::TimerWakeup() : schedule_(kWakeGrid) {
  wake_.setSingleShot(true);
  // The grid already gathers the ticks; the wake-up itself must be on time.
  wake_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&wake_, &QTimer::timeout, [this] { Wake(); });
}

void TimerWakeup::Started() {
  const std::optional<TimerSchedule::Time> next = schedule_.NextWake();
  if (next && (!wake_.isActive() || !armedFor_ || *next < *armedFor_)) Arm();
}

void TimerWakeup::Wake() {
  armedFor_.reset();
  // Armed again before the ticks, so that a message box opened by one of
  // them still lets the other timers tick in its loop.
  schedule_.RunDue(TimerSchedule::Clock::now(), [this] { Arm(); });
  Arm();
}

void TimerWakeup::Arm() {
  const std::optional<TimerSchedule::Time> next = schedule_.NextWake();
  if (!next) {
    wake_.stop();
    armedFor_.reset();
    return;
  }
  if (wake_.isActive() && armedFor_ == next) return;
  const auto wait =
      std::chrono::ceil<std::chrono::milliseconds>(*next - TimerSchedule::Clock::now());
  wake_.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(0)));
  armedFor_ = next;
}

QtTimer::QtTimer(std::function<void()> onTick, TimerWakeup& wakeup, TickStats* stats)
    : onTick_(std::move(onTick)), wakeup_(wakeup), stats_(stats), entry_([this] {
        if (stats_) stats_->Delivered(interval_);
        onTick_();
      }) {
  wakeup_.Schedule().Add(entry_);
}

QtTimer::~QtTimer() {
  EndPeriod();
  wakeup_.Schedule().Remove(entry_);
}

void QtTimer::SetInterval(int milliseconds) {
  // As with a system timer, a new interval restarts a running period even
  // when it is the same: the core decides when that must not happen.
  EndPeriod();
  interval_ = milliseconds;
  if (running_) Restart();
}

void QtTimer::Start() {
  EndPeriod();
  running_ = true;
  Restart();
}

void QtTimer::Stop() {
  EndPeriod();
  running_ = false;
  wakeup_.Schedule().Stop(entry_);
}

void QtTimer::Restart() {
  wakeup_.Schedule().Start(entry_, std::chrono::milliseconds(interval_),
                           TimerSchedule::Clock::now());
  wakeup_.Started();
  BeginPeriod();
}

void QtTimer::BeginPeriod() {
  if (!stats_) return;
  period_ = {TickStats::Clock::now(), interval_};
  stats_->Running(&period_);
}

void QtTimer::EndPeriod() {
  if (!stats_ || !running_) return;
  stats_->Ended(period_, TickStats::Clock::now());
  stats_->NotRunning(&period_);
}

}  // namespace dotwander
