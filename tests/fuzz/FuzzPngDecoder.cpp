// Feeds arbitrary bytes to the PNG reader and the composition. Each input is
// tried as it is, as it is with the checksums not checked (as a redraw
// reads a frame it has checked before), and with every chunk's CRC made
// right, since a mutation almost never keeps a CRC valid and the reader
// would otherwise stop at the first check. Only the reader's own error may
// escape (anything else ends the target), a failed load keeps the image
// before it, and an image it accepts reads the same with libspng where
// libspng reads it too.
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "Error.h"
#include "FuzzCheck.h"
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

std::uint32_t SamplesChecksum(const PngDecoder& png) {
  uLong crc = crc32(0, nullptr, 0);
  if (png.Empty()) return static_cast<std::uint32_t>(crc);
  for (int y = 0; y < png.Height(); ++y) {
    const auto row = png.Row(y);
    crc = crc32(crc, row.data(), static_cast<uInt>(row.size()));
  }
  return static_cast<std::uint32_t>(crc);
}

// A failed load must leave the frame before it as it was; whether it loaded.
bool LoadKeepingTheFrameOnFailure(
    PngDecoder& png, std::span<const std::uint8_t> file,
    dotwander::PngChecksums checksums = dotwander::PngChecksums::Verify) {
  const int width = png.Width();
  const int height = png.Height();
  const int colorType = png.ColorType();
  const std::uint32_t samples = SamplesChecksum(png);
  try {
    png.Load(file, checksums);
    return true;
  } catch (const PngError&) {
    FUZZ_CHECK(png.Width() == width && png.Height() == height && png.ColorType() == colorType);
    FUZZ_CHECK(SamplesChecksum(png) == samples);
    return false;
  }
}

// The image just loaded, read again by libspng: the same size, colour type,
// samples, palette and palette alpha, when libspng reads it at all.
void CheckAgainstSpng(const PngDecoder& png, std::span<const std::uint8_t> file) {
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
  spng_ihdr ihdr{};
  std::size_t size = 0;
  if (!ctx || spng_set_png_buffer(ctx.get(), file.data(), file.size()) != 0 ||
      spng_get_ihdr(ctx.get(), &ihdr) != 0 ||
      spng_decoded_image_size(ctx.get(), SPNG_FMT_PNG, &size) != 0) {
    return;
  }
  std::vector<std::uint8_t> samples(size);
  if (spng_decode_image(ctx.get(), samples.data(), size, SPNG_FMT_PNG, 0) != 0) return;
  FUZZ_CHECK(static_cast<std::uint32_t>(png.Width()) == ihdr.width);
  FUZZ_CHECK(static_cast<std::uint32_t>(png.Height()) == ihdr.height);
  FUZZ_CHECK(png.ColorType() == ihdr.color_type);
  const std::size_t rowBytes = static_cast<std::size_t>(png.Width()) * png.Channels();
  FUZZ_CHECK(samples.size() == rowBytes * ihdr.height);
  for (int y = 0; y < png.Height(); ++y) {
    FUZZ_CHECK(std::ranges::equal(png.Row(y), std::span(samples).subspan(y * rowBytes, rowBytes)));
  }
  if (ihdr.color_type != 3) return;
  spng_plte plte{};
  std::vector<std::uint8_t> palette;
  if (spng_get_plte(ctx.get(), &plte) == 0) {
    for (std::uint32_t i = 0; i < plte.n_entries; ++i) {
      palette.insert(palette.end(),
                     {plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue});
    }
  }
  FUZZ_CHECK(std::ranges::equal(png.Palette(), palette));
  spng_trns trns{};
  std::vector<std::uint8_t> alpha;
  if (spng_get_trns(ctx.get(), &trns) == 0) {
    alpha.assign(trns.type3_alpha, trns.type3_alpha + trns.n_type3_entries);
  }
  FUZZ_CHECK(std::ranges::equal(png.PaletteAlpha(), alpha));
}

void CheckPremultiplied(const dotwander::FrameImageView& view) {
  const std::size_t bytes = std::size_t{4} * view.width * view.height;
  for (std::size_t i = 0; i < bytes; i += 4) {
    const std::uint8_t alpha = view.pixels[i + 3];
    FUZZ_CHECK(view.pixels[i] <= alpha && view.pixels[i + 1] <= alpha &&
               view.pixels[i + 2] <= alpha);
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
  if (LoadKeepingTheFrameOnFailure(png, mended)) CheckAgainstSpng(png, mended);
  try {
    // Composed under the shade of an earlier input, of whatever size.
    const dotwander::FrameImageView view = compositor.ComposePng(mended, shade);
    FUZZ_CHECK(view.width == compositor.Decoder().Width());
    CheckPremultiplied(view);
    shade.LoadPng(mended);
  } catch (const PngError&) {
  }
  return 0;
}
