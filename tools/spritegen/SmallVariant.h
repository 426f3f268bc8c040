// Makes a small ladybug frame from its big twin: scaled by 7/8 (40 x 40 to
// 35 x 35 at 1x, 80 to 70 at 2x, 120 to 105 at 3x) and the shell turned
// from red to orange.
#pragma once

#include "RgbaImage.h"

namespace dotwander::spritegen {

// Area (box) filter: each target pixel averages the source area it covers,
// weighted by overlap, in premultiplied form.
PremulImage ScaleDownByArea(const PremulImage& source, int width, int height);

// Turns the shell's red hues to orange; blacks, whites and greys and the
// alpha stay as they are.
void RecolourShellToOrange(PremulImage& image);

// The side of a small frame whose big twin's side is `bigSide`.
int SmallSide(int bigSide);

RgbaImage MakeSmallFrame(const RgbaImage& big);

}  // namespace dotwander::spritegen
