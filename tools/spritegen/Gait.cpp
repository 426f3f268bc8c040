#include "Gait.h"

#include <cmath>
#include <stdexcept>

namespace dotwander::spritegen {
namespace {

// The right side's legs at rest, front to rear.
constexpr std::array<Limb, 3> kRightLegsAtRest = {{
    {{3.2, 2.5}, {5.8, 7.8}, {8.8, 10.9}},
    {{0.2, 3.1}, {0.6, 8.8}, {1.0, 12.0}},
    {{-3.2, 2.7}, {-5.0, 8.2}, {-8.2, 10.9}},
}};

constexpr Limb kRightAntennaAtRest = {{12.4, 1.4}, {14.3, 2.8}, {15.8, 4.3}};

constexpr double kFootSwing = 1.7;  // foot travel either way along the body
constexpr double kKneeSwing = 0.8;
constexpr double kLiftInward = 0.8;  // a lifted foot shows closer to the body
constexpr double kAntennaSway = 0.6;

// How far a leg has swung (-1 back to +1 forward) and how far it is lifted
// (0 to 1) at stride phase `phase` (0 to 1). A leg swings forward while
// lifted and pushes back while it stands.
struct Stride {
  double swing, lift;
};
Stride StrideAt(double phase) {
  const double angle = 2.0 * kPi * phase;
  return {std::cos(angle), std::max(0.0, -std::sin(angle))};
}

Limb MoveLeg(const Limb& rest, Stride stride, double side) {
  Limb leg = rest;
  leg.knee.x += kKneeSwing * stride.swing;
  leg.foot.x += kFootSwing * stride.swing;
  leg.foot.y -= kLiftInward * stride.lift;
  leg.knee.y -= 0.5 * kLiftInward * stride.lift;
  if (side < 0) leg = {MirrorLeft(leg.hip), MirrorLeft(leg.knee), MirrorLeft(leg.foot)};
  return leg;
}

}  // namespace

int PoseOfFrame(int frame) {
  static constexpr std::array<int, kFramesPerCycle> kPoses = {1, 2, 3, 4, 5, 1, 2, 3, 6, 5};
  if (frame < 1 || frame > kFramesPerCycle) throw std::out_of_range("frame number");
  return kPoses[static_cast<std::size_t>(frame - 1)];
}

BugPose PoseFor(int pose) {
  if (pose < 1 || pose > kPoseCount) throw std::out_of_range("pose number");
  // Pose 6 differs from pose 4 in the legs only.
  const double phase = pose == 6 ? 3.5 / 5.0 : (pose - 1) / 5.0;
  const double antennaPhase = pose == 6 ? 3.0 / 5.0 : phase;
  // Tripod gait: right front, left middle and right rear legs move together,
  // the other three half a stride later.
  const Stride first = StrideAt(phase);
  const Stride second = StrideAt(phase + 0.5);
  BugPose result;
  for (std::size_t i = 0; i < 3; ++i) {
    const bool firstTripodOnRight = i != 1;
    result.legs[i] = MoveLeg(kRightLegsAtRest[i], firstTripodOnRight ? first : second, +1);
    result.legs[i + 3] = MoveLeg(kRightLegsAtRest[i], firstTripodOnRight ? second : first, -1);
  }
  // The antennae feel ahead in turn, in step with the front legs.
  const double sway = kAntennaSway * std::sin(2.0 * kPi * antennaPhase);
  Limb right = kRightAntennaAtRest;
  right.foot.x += sway;
  right.knee.x += 0.5 * sway;
  right.foot.y -= 0.5 * sway;
  Limb left = kRightAntennaAtRest;
  left.foot.x -= sway;
  left.knee.x -= 0.5 * sway;
  left.foot.y += 0.5 * sway;
  result.antennae = {right,
                     Limb{MirrorLeft(left.hip), MirrorLeft(left.knee), MirrorLeft(left.foot)}};
  return result;
}

}  // namespace dotwander::spritegen
