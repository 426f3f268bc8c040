#include "render/FrameCompositor.h"

#include <algorithm>
#include <unordered_set>

#include "png/PngDecoder.h"
#include "render/FrameBitmap.h"
#include "render/FrameCompositorPixels.h"
#include "render/SpriteSet.h"

namespace dotwander {
namespace {

// Created empty before any ladybug and destroyed after the last; in this
// order, the bitmap goes first.
PngDecoder framePng;
FrameBitmap frameBitmap;
std::vector<std::uint8_t> widenedRow;  // a row of a frame without 4 channels

// The sprite set lies in the executable's read-only data, so a frame whose
// CRCs and zlib checksum held once holds them for the rest of the process.
// Computing them on every redraw cost a fifth of the program's CPU time.
std::unordered_set<const std::uint8_t*> checkedSprites;

// Row y of `png` as red, green, blue, alpha. Grey fills all three colour
// bytes; an image without an alpha channel gets 255, so that premultiplying
// keeps its colours (a palette's tRNS is not an alpha channel either).
const std::uint8_t* RgbaRow(const PngDecoder& png, int y, std::vector<std::uint8_t>& scratch) {
  const std::span<const std::uint8_t> row = png.Row(y);
  if (png.ColorType() == 6) return row.data();
  const std::size_t width = static_cast<std::size_t>(png.Width());
  if (scratch.size() < 4 * width) scratch.resize(4 * width);
  std::uint8_t* out = scratch.data();
  const std::span<const std::uint8_t> palette = png.Palette();
  for (std::size_t x = 0; x < width; ++x, out += 4) {
    switch (png.ColorType()) {
      case 0:
        out[0] = out[1] = out[2] = row[x];
        out[3] = 255;
        break;
      case 2:
        std::copy_n(&row[3 * x], 3, out);
        out[3] = 255;
        break;
      case 3:
        std::copy_n(&palette[3 * std::size_t{row[x]}], 3, out);
        out[3] = 255;
        break;
      default:  // 4: grey and alpha
        out[0] = out[1] = out[2] = row[2 * x];
        out[3] = row[2 * x + 1];
        break;
    }
  }
  return scratch.data();
}

}  // namespace

ShadeOverlay::ShadeOverlay() = default;
ShadeOverlay::~ShadeOverlay() = default;
ShadeOverlay::ShadeOverlay(ShadeOverlay&&) noexcept = default;
ShadeOverlay& ShadeOverlay::operator=(ShadeOverlay&&) noexcept = default;

void ShadeOverlay::Load(std::string_view spriteName) { LoadPng(FindSprite(spriteName)); }

void ShadeOverlay::LoadPng(std::span<const std::uint8_t> file) {
  PngDecoder png;
  png.Load(file);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(png.Width()) * png.Height() * 4);
  std::vector<std::uint8_t> scratch;
  const std::size_t rowBytes = static_cast<std::size_t>(png.Width()) * 4;
  for (int y = 0; y < png.Height(); ++y) {
    std::copy_n(RgbaRow(png, y, scratch), rowBytes, rgba.begin() + y * rowBytes);
  }
  width_ = png.Width();
  height_ = png.Height();
  rgba_ = std::move(rgba);
}

bool ShadeOverlay::Empty() const { return rgba_.empty(); }

FrameImageView ComposeFrame(std::string_view frameName, const ShadeOverlay& shade) {
  const std::span<const std::uint8_t> file = FindSprite(frameName);
  const bool checked = checkedSprites.contains(file.data());
  const FrameImageView image =
      ComposeFramePng(file, shade, checked ? PngChecksums::Skip : PngChecksums::Verify);
  if (!checked) checkedSprites.insert(file.data());
  return image;
}

FrameImageView ComposeFramePng(std::span<const std::uint8_t> file, const ShadeOverlay& shade,
                               PngChecksums checksums) {
  framePng.Load(file, checksums);
  const int width = framePng.Width();
  const int height = framePng.Height();
  frameBitmap.Reset(width, height);
  // The shade's top-left corner lies on the frame's; only the pixels in
  // both images are shaded.
  const int shadedRows = shade.Empty() ? 0 : std::min(height, shade.height_);
  const int shadedColumns = std::min(width, shade.width_);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* shadeRow =
        y < shadedRows ? shade.rgba_.data() + static_cast<std::size_t>(y) * 4 * shade.width_
                       : nullptr;
    ComposeRow(RgbaRow(framePng, y, widenedRow), shadeRow, shadedColumns, width,
               frameBitmap.Row(y));
  }
  return frameBitmap.View();
}

const PngDecoder& SharedPngDecoder() { return framePng; }

}  // namespace dotwander
