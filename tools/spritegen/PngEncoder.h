// Writes the sprite set's PNG form: 8-bit RGBA, not interlaced, chunks in
// the order IHDR, tEXt, iTXt, one IDAT, IEND. The output depends only on
// the pixels and the options, so the committed files can be reproduced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RgbaImage.h"

namespace dotwander::spritegen {

enum class RowFilterChoice {
  // Per row, the filter whose output has the least sum of absolute values
  // (bytes read as signed), the usual heuristic; ties go to the lower type.
  MinimumSumOfAbsolutes,
  // Row y uses filter type y mod 5, so that every type is sure to occur.
  RoundRobin,
  // Every row unfiltered (type 0): nothing to undo when decoding.
  None,
};

enum class IdatCompression {
  // zlib's best compression: the smallest file.
  Best,
  // Stored deflate blocks: inflating is a copy, many times faster than
  // decoding Huffman codes, for files about three times the size.
  Stored,
};

struct PngLayout {
  RowFilterChoice filters;
  IdatCompression compression;
};

struct PngText {
  std::string software;   // tEXt "Software"
  std::string xmpPacket;  // iTXt "XML:com.adobe.xmp", uncompressed
};

std::vector<std::uint8_t> EncodePng(const RgbaImage& image, PngLayout layout, const PngText& text);

}  // namespace dotwander::spritegen
