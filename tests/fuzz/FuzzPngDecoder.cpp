// Feeds arbitrary bytes to the PNG reader and the composition. Each input is
// tried as it is, as it is with the checksums not checked (as a redraw
// reads a frame it has checked before), and with every chunk's CRC made
// right, since a mutation almost never keeps a CRC valid and the reader
// would otherwise stop at the first check.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "Error.h"
#include "png/PngDecoder.h"
#include "render/FrameCompositor.h"

namespace {

using dotwander::PngDecoder;
using dotwander::PngError;

std::uint32_t ReadBigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// The input with the CRC of every whole chunk recomputed.
std::vector<std::uint8_t> WithChunkCrcsMended(std::span<const std::uint8_t> input) {
  std::vector<std::uint8_t> out(input.begin(), input.end());
  std::size_t at = 8;
  while (at + 12 <= out.size()) {
    const std::uint32_t length = ReadBigEndian32(&out[at]);
    if (length > out.size() - at - 12) break;
    std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &out[at + 4], 4 + length));
    for (int i = 0; i < 4; ++i) {
      out[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    at += 12 + std::size_t{length};
  }
  return out;
}

// A failed load must leave the frame before it as it was.
void LoadKeepingTheFrameOnFailure(
    PngDecoder& png, std::span<const std::uint8_t> file,
    dotwander::PngChecksums checksums = dotwander::PngChecksums::Verify) {
  const int width = png.Width();
  const int height = png.Height();
  const int colorType = png.ColorType();
  try {
    png.Load(file, checksums);
  } catch (const PngError&) {
    if (png.Width() != width || png.Height() != height || png.ColorType() != colorType) {
      __builtin_trap();
    }
  }
}

void CheckPremultiplied(const dotwander::FrameImageView& view) {
  const std::size_t bytes = std::size_t{4} * view.width * view.height;
  for (std::size_t i = 0; i < bytes; i += 4) {
    const std::uint8_t alpha = view.pixels[i + 3];
    if (view.pixels[i] > alpha || view.pixels[i + 1] > alpha || view.pixels[i + 2] > alpha) {
      __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Kept warm from one input to the next, as in the program.
  static PngDecoder png;
  static dotwander::ShadeOverlay shade;
  static dotwander::FrameCompositor compositor;
  const std::span<const std::uint8_t> input(data, size);
  LoadKeepingTheFrameOnFailure(png, input);
  LoadKeepingTheFrameOnFailure(png, input, dotwander::PngChecksums::Skip);

  const std::vector<std::uint8_t> mended = WithChunkCrcsMended(input);
  LoadKeepingTheFrameOnFailure(png, mended);
  try {
    // Composed under the shade of an earlier input, of whatever size.
    const dotwander::FrameImageView view = compositor.ComposePng(mended, shade);
    if (view.width != compositor.Decoder().Width()) __builtin_trap();
    CheckPremultiplied(view);
    shade.LoadPng(mended);
  } catch (const PngError&) {
  }
  return 0;
}
