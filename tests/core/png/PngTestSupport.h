// Pictures for the PNG tests, written with the shared PNG writer.
#pragma once

#include <random>

#include "pngwrite/PngWriter.h"

namespace dotwander::pngtest {

// A picture with soft gradients, flat areas and noise, like a sprite's
// content, so that every filter type has rows it suits.
pngwrite::Image RandomImage(std::mt19937& random, int width, int height, int colorType);

}  // namespace dotwander::pngtest
