// The sprite set at a density above 1x: one PNG sheet holding every
// distinct picture of the set at that density, and an index in a tEXt
// chunk (keyword "Sprite frames") with one line per name of the set: the
// name as stored, then the picture's left, top, width and height on the
// sheet. Frames that repeat a pose share one picture. The sheet is decoded
// once and kept; its pictures stay valid as long as the sheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "png/PngDecoder.h"

namespace dotwander {

// One picture on a sheet: red, green, blue and straight alpha per pixel,
// rows `stride` bytes apart.
struct SheetPicture {
  int width = 0;
  int height = 0;
  const std::uint8_t* firstRow = nullptr;
  std::size_t stride = 0;
  const std::uint8_t* Row(int y) const { return firstRow + static_cast<std::size_t>(y) * stride; }
};

class DenseSpriteSheet {
 public:
  // The sprite set's name of the sheet of `density` (2 or 3): "SHEET2X".
  static std::string SheetName(int density);

  // Decodes the sheet from the bytes of its PNG file. Throws PngError when
  // the file is not a valid PNG, not 8-bit RGBA, or its index is missing or
  // places a picture outside the sheet.
  explicit DenseSpriteSheet(std::span<const std::uint8_t> file);
  ~DenseSpriteSheet();
  DenseSpriteSheet(const DenseSpriteSheet&) = delete;
  DenseSpriteSheet& operator=(const DenseSpriteSheet&) = delete;

  // The picture stored under `upperCaseName`, or null.
  const SheetPicture* Find(std::string_view upperCaseName) const;

  // The decoded sheet's size in bytes, kept for the sheet's life.
  std::size_t DecodedBytes() const;

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>()(name);
    }
  };
  std::unique_ptr<PngDecoder> png_;
  std::unordered_map<std::string, SheetPicture, NameHash, std::equal_to<>> pictures_;
};

}  // namespace dotwander
