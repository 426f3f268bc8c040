// Where the legs and antennae are in each pose of the walk cycle.
//
// Coordinates are the bug's own: x points from the shell's centre to the
// head, y to the bug's right side, one unit is one pixel of a big frame.
// The body never moves between poses; only these limbs do.
#pragma once

#include <array>

#include "Geometry.h"

namespace dotwander::spritegen {

// A limb drawn as two strokes: hip (hidden under the shell) to knee to foot.
struct Limb {
  Vec2 hip, knee, foot;
};

struct BugPose {
  std::array<Limb, 6> legs;      // right front, middle, rear, then left
  std::array<Limb, 2> antennae;  // right, left; `foot` is the clubbed tip
};

inline constexpr int kPoseCount = 6;
inline constexpr int kFramesPerCycle = 10;

// The walk cycle shows poses 1 2 3 4 5 1 2 3 6 5 over frames 1 to 10.
int PoseOfFrame(int frame);

// Pose 1 to 6. Poses 1 to 5 step evenly through one stride of a tripod
// gait; pose 6 is pose 4's stride with the legs a little further on.
BugPose PoseFor(int pose);

}  // namespace dotwander::spritegen
