// The sprite set at a higher density as one PNG file: every distinct
// picture of the set (a frame that repeats a pose is stored once) stacked
// top to bottom on a sheet as wide as a big frame, and an index telling
// where each of the set's 302 names finds its picture. One compressed
// stream for all of them keeps the program small; the program decodes a
// sheet once and keeps it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RgbaImage.h"

namespace dotwander::spritegen {

// The densities that have a sheet: image pixels per 1x pixel.
inline constexpr int kSheetDensities[] = {2, 3};

// The keyword of the tEXt chunk that carries the index. Its text has one
// line per name: the name as stored, then the picture's left, top, width
// and height on the sheet, separated by single spaces.
inline constexpr const char* kSheetIndexKeyword = "Sprite frames";

struct SheetPlace {
  std::string name;  // as stored: "1_1", "15_10SML", "BLACK2"
  int left = 0, top = 0, width = 0, height = 0;
};

struct SpriteSheet {
  RgbaImage sheet;
  std::vector<SheetPlace> places;
};

// The sheet's name in the program's resources: "SHEET2X" for density 2.
std::string SheetName(int density);

// The frames painted at `density`, the small ones scaled from them as at
// 1x, and the overlays with each pixel replicated.
SpriteSheet BuildSpriteSheet(int density);

// IHDR, tEXt (the generator's name), tEXt (the index), one IDAT, IEND;
// rows unfiltered, which makes the smallest file here.
std::vector<std::uint8_t> EncodeSheetPng(const SpriteSheet& sheet);

}  // namespace dotwander::spritegen
