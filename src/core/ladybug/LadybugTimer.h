// A ladybug's timer. The platform timer restarts on every SetInterval; the
// ladybug's timer follows the classic form-timer rules instead, which the
// motion model's timing depends on: assigning the interval it already has
// changes nothing, a different interval restarts a running timer's period,
// and enabling starts the period.
#pragma once

#include <functional>
#include <memory>

#include "platform.h"

namespace dotwander {

class LadybugTimer {
 public:
  // Created disabled with the given interval.
  LadybugTimer(Platform& platform, int interval, std::function<void()> onTick);

  void SetInterval(int milliseconds);
  void SetEnabled(bool enabled);
  int Interval() const { return interval_; }
  bool Enabled() const { return enabled_; }

 private:
  std::unique_ptr<PlatformTimer> timer_;
  int interval_;
  bool enabled_ = false;
};

}  // namespace dotwander
