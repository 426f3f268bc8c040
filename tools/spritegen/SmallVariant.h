// Makes a small ladybug frame from its big twin: scaled from 40 x 40 to
// 35 x 35 and the shell turned from red to orange.
#pragma once

#include "RgbaImage.h"

namespace dotwander::spritegen {

// Area (box) filter: each target pixel averages the source area it covers,
// weighted by overlap, in premultiplied form.
PremulImage ScaleDownByArea(const PremulImage& source, int width, int height);

// Turns the shell's red hues to orange; blacks, whites and greys and the
// alpha stay as they are.
void RecolourShellToOrange(PremulImage& image);

RgbaImage MakeSmallFrame(const RgbaImage& big);

}  // namespace dotwander::spritegen
