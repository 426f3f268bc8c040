// The ladybug's motion: runs, pauses, steps, edges and hovering.
#include <cmath>

#include "desktop/WalkingField.h"
#include "ladybug/Ladybug.h"
#include "ladybug/StepTable.h"

namespace dotwander {
namespace {

constexpr int kDirections = 15;
constexpr int kFramesPerCycle = 10;

}  // namespace

std::string FrameNameOf(int direction, int frameNo, const std::string& sizeSuffix) {
  return std::to_string(direction) + "_" + std::to_string(frameNo) + sizeSuffix;
}

std::int32_t RoundToPixel(double position) {
  // nearbyint follows the current rounding mode, which is to nearest,
  // halves to even, unless someone changed it.
  return static_cast<std::int32_t>(std::nearbyint(position));
}

void Ladybug::NewRun(bool newHeading) {
  RandomSource& random = host_.GetRandom();
  if (newHeading) heading_ = 1 + random.Random(kDirections);
  const int steps = 10 + random.Random(100);
  int direction = heading_ + random.Random(3) - 1;
  if (direction > kDirections) direction -= kDirections;
  if (direction < 1) direction += kDirections;
  const bool longPause = random.Random(10) == 0;
  const int pause = longPause ? 1000 + random.Random(5000) : 1 + random.Random(1000);
  StartRun(steps, direction, pause);
}

void Ladybug::StartRun(int steps, int direction, int interval) {
  stepsLeft_ = steps;
  direction_ = direction;
  timer_->SetInterval(interval);
  timer_->SetEnabled(true);
}

void Ladybug::Step() {
  // After a pause this ends the pause and goes back to the walking cadence.
  timer_->SetInterval(baseInterval_);
  if (hoverPause_ > 0) {
    --hoverPause_;
    return;
  }
  const Monitors monitors = host_.GetPlatform().DesktopMonitors();
  // No monitor at all (all unplugged): the ladybug waits for one.
  if (monitors.empty()) return;
  frameName_ = FrameNameOf(direction_, frameNo_, sizeSuffix_);
  if (++frameNo_ > kFramesPerCycle) frameNo_ = 1;
  // The window shows the position before this tick's step.
  MoveWindowTo({RoundToPixel(posX_), RoundToPixel(posY_)});
  const LadybugPosition before{posX_, posY_};
  const StepVector& step = StepOf(direction_, !sizeSuffix_.empty());
  posX_ = AddExtended(posX_, step.dx);
  posY_ = AddExtended(posY_, step.dy);

  if (InsideField(monitors, {posX_, posY_})) {
    FollowMonitor(monitors);
    Redraw();
    if (--stepsLeft_ < 1) {
      timer_->SetEnabled(false);
      NewRun(false);
    }
    return;
  }
  // Back towards the monitor it walked on, where no other continues.
  const LadybugPosition nudged = NudgedBack(monitors[*MonitorOf(monitors, before)], {posX_, posY_});
  posX_ = nudged.x;
  posY_ = nudged.y;
  timer_->SetEnabled(false);
  NewRun(true);
}

void Ladybug::PointerMovedOver() { hoverPause_ = kHoverTicks; }

}  // namespace dotwander
