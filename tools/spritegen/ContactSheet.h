// One picture of every frame, for looking the set over by eye.
#pragma once

#include <map>
#include <string>

#include "RgbaImage.h"
#include "SpriteSet.h"

namespace dotwander::spritegen {

// Rows are directions 1 to 15, columns frames 1 to 10; big frames above,
// small below; each block on a light and on a dark background side by
// side. Every pixel is repeated `zoom` times each way.
RgbaImage MakeContactSheet(const std::map<std::string, NamedPicture>& set, int zoom);

}  // namespace dotwander::spritegen
