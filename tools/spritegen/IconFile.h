// The program icon: a red ladybug from above, head to the lower right.
#pragma once

#include <cstdint>
#include <vector>

#include "RgbaImage.h"

namespace dotwander::spritegen {

RgbaImage PaintIcon(int size);

// A Windows .ico holding the images as 32-bit DIB entries with alpha.
std::vector<std::uint8_t> EncodeIco(const std::vector<RgbaImage>& images);

}  // namespace dotwander::spritegen
