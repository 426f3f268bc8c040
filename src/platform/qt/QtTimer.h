// A message-loop timer on Qt. Precise, because a ladybug's 20 ms cadence
// would drift by up to 5% on Qt's default coarse timers.
#pragma once

#include <QTimer>
#include <functional>

#include "TickStats.h"
#include "platform.h"

namespace dotwander {

class QtTimer final : public PlatformTimer {
 public:
  // `stats` may be null; when given it must outlive the timer.
  QtTimer(std::function<void()> onTick, TickStats* stats);
  ~QtTimer() override;

  void SetInterval(int milliseconds) override;
  void Start() override;
  void Stop() override;

 private:
  void BeginPeriod();
  void EndPeriod();

  QTimer timer_;
  std::function<void()> onTick_;
  TickStats* stats_;
  TickStats::Period period_;
};

}  // namespace dotwander
