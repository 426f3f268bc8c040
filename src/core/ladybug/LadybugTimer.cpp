/*
 * Remembers the interval and the running state and passes only changes on to the platform timer.
 */
#include "ladybug/LadybugTimer.h"

#include <utility>

namespace dotwander {

LadybugTimer::LadybugTimer(Platform& platform, int interval, std::function<void()> onTick)
    : timer_(platform.CreateTimer(std::move(onTick))), interval_(interval) {
  timer_->SetInterval(interval_);
}

void LadybugTimer::SetInterval(int milliseconds) {
  // Step() assigns the walking interval on every tick, which must not restart the period.
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  timer_->SetInterval(interval_);
}

void LadybugTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_) {
    timer_->Start();
  } else {
    timer_->Stop();
  }
}

}  // namespace dotwander
