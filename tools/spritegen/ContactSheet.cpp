/*
 * Draws the sheet back to front: grey everywhere, then four background blocks, then each frame
 * enlarged and blended into its cell. Blend mixes with the colour already present and leaves alpha
 * alone, so Fill has to run first. Frames are found by name, and one missing from the set ends the
 * drawing with an exception.
 */
#include "ContactSheet.h"

#include <array>
#include <cmath>

namespace dotwander::spritegen {
namespace {

constexpr int kCell = 44;
constexpr int kGap = 12;
constexpr std::array<std::uint8_t, 3> kLight = {236, 234, 224};
constexpr std::array<std::uint8_t, 3> kDark = {38, 44, 54};

void Fill(RgbaImage& sheet, int left, int top, int width, int height,
          const std::array<std::uint8_t, 3>& colour) {
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      std::uint8_t* p = sheet.At(x, y);
      p[0] = colour[0], p[1] = colour[1], p[2] = colour[2], p[3] = 255;
    }
  }
}

void Blend(RgbaImage& sheet, int left, int top, const RgbaImage& frame, int zoom) {
  for (int y = 0; y < frame.height * zoom; ++y) {
    for (int x = 0; x < frame.width * zoom; ++x) {
      const std::uint8_t* f = frame.At(x / zoom, y / zoom);
      std::uint8_t* p = sheet.At(left + x, top + y);
      for (int c = 0; c < 3; ++c) {
        // The frame's colours are weighted by its alpha here, so they must not be premultiplied:
        // 255 at alpha 128 over 38 gives 146.9, rounded to 147.
        p[c] = static_cast<std::uint8_t>(std::lround((f[c] * f[3] + p[c] * (255 - f[3])) / 255.0));
      }
    }
  }
}

}  // namespace

RgbaImage MakeContactSheet(const std::map<std::string, NamedPicture>& set, int zoom) {
  const int cell = kCell * zoom;
  const int blockWidth = 10 * cell;
  const int blockHeight = kDirections * cell;
  // The gap is not multiplied by zoom: at zoom 2 the width is 2 * 880 + 12 = 1772.
  RgbaImage sheet(2 * blockWidth + kGap, 2 * blockHeight + kGap);
  Fill(sheet, 0, 0, sheet.width, sheet.height, {128, 128, 128});
  for (int size = 0; size < 2; ++size) {
    for (int shade = 0; shade < 2; ++shade) {
      const int left = shade * (blockWidth + kGap);
      const int top = size * (blockHeight + kGap);
      Fill(sheet, left, top, blockWidth, blockHeight, shade == 0 ? kLight : kDark);
      for (int direction = 1; direction <= kDirections; ++direction) {
        for (int frame = 1; frame <= 10; ++frame) {
          const std::string name =
              std::to_string(direction) + "_" + std::to_string(frame) + (size == 1 ? "SML" : "");
          // The offset of 2 source pixels leaves room for a 40 by 40 frame with an even margin in
          // the 44-pixel cell.
          Blend(sheet, left + (frame - 1) * cell + 2 * zoom,
                top + (direction - 1) * cell + 2 * zoom, set.at(name).picture, zoom);
        }
      }
    }
  }
  return sheet;
}

}  // namespace dotwander::spritegen
