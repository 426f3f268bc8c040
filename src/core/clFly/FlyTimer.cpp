/*
 * Wraps a platform timer and remembers its interval and enabled state; after construction only
 * changes are passed on, so repeating a setting does not reach the platform timer.
 */
#include "FlyTimer.h"

#include <utility>

namespace dotwander {

FlyTimer::FlyTimer(Platform& platform, int interval, std::function<void()> onTick)
    : timer_(platform.CreateTimer(std::move(onTick))), interval_(interval) {
  timer_->SetInterval(interval_);
}

void FlyTimer::SetInterval(int milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  timer_->SetInterval(interval_);
}

void FlyTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_) {
    timer_->Start();
  } else {
    timer_->Stop();
  }
}

}  // namespace dotwander
