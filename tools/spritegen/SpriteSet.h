// The whole sprite set as named PNG files: 150 big frames, their 150 small
// twins and the two shade overlays.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "RgbaImage.h"

namespace dotwander::spritegen {

inline constexpr int kDirections = 15;
inline constexpr int kBigSize = 40;

// Direction d faces 24 * d degrees clockwise from due right.
double FacingDegrees(int direction);

// Big frame `frame` (1 to 10) of `direction` (1 to 15), red, 40 x 40
// pixels at density 1, 40 * density on a side at a higher density: the
// same picture painted with that many image pixels per 1x pixel.
RgbaImage PaintBigFrame(int direction, int frame, int density = 1);

// Every overlay pixel is black with this alpha.
RgbaImage PaintOverlay(std::uint8_t alpha);

// Each pixel of `image` as a `factor` x `factor` block, so that an overlay
// keeps its exact shape at every density.
RgbaImage ReplicatePixels(const RgbaImage& image, int factor);

struct NamedPicture {
  RgbaImage picture;
  std::vector<std::uint8_t> png;
};

// Name as stored ("1_1", "15_10SML", "BLACK2") to picture and file bytes.
std::map<std::string, NamedPicture> BuildSpriteSet();

enum class PngPurpose {
  // Decoded on every redraw of every walking ladybug: built for decoding speed.
  Frame,
  // Decoded once per ladybug: every filter type occurs in it.
  Overlay,
  // Icons and contact sheets: the smallest file.
  Picture,
};

// The PNG form of every file the generator writes, laid out for its use:
// 8-bit RGBA, chunks IHDR, tEXt, iTXt, one IDAT, IEND.
std::vector<std::uint8_t> EncodeSpritePng(const RgbaImage& image, PngPurpose purpose);

}  // namespace dotwander::spritegen
