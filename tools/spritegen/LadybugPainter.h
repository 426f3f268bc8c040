// Draws one ladybug seen from above, anti-aliased, with its soft shadow.
#pragma once

#include "Gait.h"
#include "RgbaImage.h"

namespace dotwander::spritegen {

struct Placement {
  int width = 40, height = 40;        // the image's size in pixels
  double centreX = 21, centreY = 19;  // the body's centre (shell and head), in pixels
  double facingDegrees = 0;           // clockwise from due right, y down
  double scale = 1;                   // pixels per unit of the bug's model
  double minStrokePixels = 0;         // legs and antennae never thinner
  double spotScale = 1;               // tiny pictures read better with big spots
  bool drawSeam = true;               // the line between the wing cases
  // Image pixels per pixel of the picture as drawn at 1x: the size, the
  // centre and the scale above already count them; the shadow's offset and
  // blur, given in 1x pixels, follow it.
  int density = 1;
};

// The ladybug in `pose`, red shell, composed over its shadow.
PremulImage PaintLadybug(const Placement& placement, const BugPose& pose);

}  // namespace dotwander::spritegen
