// Our PNG reader and libspng must read the same samples, palette and
// palette alpha from every sprite and from generated images of every kind.
#include <gtest/gtest.h>
#include <spng.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>

#include "core/png/PngTestSupport.h"
#include "png/PngDecoder.h"
#include "render/SpriteSet.h"

namespace dotwander {
namespace {

using pngwrite::Bytes;

// What libspng found in one file, in the form the comparison needs: samples as rows without
// padding, the palette as red, green, blue triples, and one alpha byte per palette entry listed in
// tRNS, which may be fewer than the palette has.
struct SpngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int colorType = 0;
  Bytes samples;
  Bytes palette;
  Bytes paletteAlpha;
};

SpngImage DecodeWithSpng(std::span<const std::uint8_t> file) {
  // The context is freed on each way out, the early return included.
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
  SpngImage image;
  spng_ihdr ihdr{};
  std::size_t size = 0;
  if (spng_set_png_buffer(ctx.get(), file.data(), file.size()) != 0 ||
      spng_get_ihdr(ctx.get(), &ihdr) != 0 ||
      spng_decoded_image_size(ctx.get(), SPNG_FMT_PNG, &size) != 0) {
    // The empty image returned here has width 0, so the caller stops at its first size check.
    ADD_FAILURE() << "libspng cannot read the header";
    return image;
  }
  image.width = ihdr.width;
  image.height = ihdr.height;
  image.colorType = ihdr.color_type;
  image.samples.resize(size);
  // SPNG_FMT_PNG asks for the samples as the file stores them, without conversion to RGB, so
  // palette images yield indices.
  if (const int error = spng_decode_image(ctx.get(), image.samples.data(), size, SPNG_FMT_PNG, 0)) {
    ADD_FAILURE() << "libspng: " << spng_strerror(error);
  }
  spng_plte plte{};
  // A truecolour PNG may also carry a PLTE chunk, as a mere suggestion, and outside colour type 3
  // tRNS holds no palette alpha. Both lists therefore stay empty for the other types, and our
  // reader must report them empty too.
  if (spng_get_plte(ctx.get(), &plte) == 0 && ihdr.color_type == 3) {
    for (std::uint32_t i = 0; i < plte.n_entries; ++i) {
      image.palette.insert(image.palette.end(),
                           {plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue});
    }
  }
  spng_trns trns{};
  if (spng_get_trns(ctx.get(), &trns) == 0 && ihdr.color_type == 3) {
    image.paletteAlpha.assign(trns.type3_alpha, trns.type3_alpha + trns.n_type3_entries);
  }
  return image;
}

// Being void, it can use ASSERT: a mismatch ends this image only, and the caller's loop goes on to
// the next.
void ExpectSameAsSpng(PngDecoder& png, std::span<const std::uint8_t> file) {
  png.Load(file);
  const SpngImage expected = DecodeWithSpng(file);
  ASSERT_EQ(static_cast<std::uint32_t>(png.Width()), expected.width);
  ASSERT_EQ(static_cast<std::uint32_t>(png.Height()), expected.height);
  ASSERT_EQ(png.ColorType(), expected.colorType);
  const std::size_t rowBytes = static_cast<std::size_t>(png.Width()) * png.Channels();
  // One byte per sample is assumed. This check also keeps the row comparison below inside
  // libspng's buffer, which std::equal does not test.
  ASSERT_EQ(expected.samples.size(), rowBytes * expected.height);
  for (int y = 0; y < png.Height(); ++y) {
    const auto row = png.Row(y);
    ASSERT_TRUE(std::equal(row.begin(), row.end(), expected.samples.begin() + y * rowBytes))
        << "row " << y;
  }
  EXPECT_EQ(Bytes(png.Palette().begin(), png.Palette().end()), expected.palette);
  EXPECT_EQ(Bytes(png.PaletteAlpha().begin(), png.PaletteAlpha().end()), expected.paletteAlpha);
}

TEST(SpngDifferential, EverySpriteReadsTheSame) {
  PngDecoder png;
  std::vector<std::string> names = {"black1", "black2"};
  for (int direction = 1; direction <= 15; ++direction) {
    for (int frame = 1; frame <= 10; ++frame) {
      for (const char* suffix : {"", "sml"}) {
        names.push_back(std::to_string(direction) + "_" + std::to_string(frame) + suffix);
      }
    }
  }
  // Two black sprites and 15 directions * 10 frames * 2 sizes make 302. The same decoder reads
  // them all, so anything left from one sprite would show in the next.
  ASSERT_EQ(names.size(), 302u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ExpectSameAsSpng(png, FindSprite(name));
  }
}

// Random sizes, colour types, filters per row, compression levels (0 makes
// stored blocks) and IDAT splits, one warm decoder for all.
TEST(SpngDifferential, GeneratedImagesReadTheSame) {
  // The fixed seed gives the same images in each run, so a failing index can be looked up again.
  // Adding or reordering draws changes all images that follow.
  std::mt19937 random(2024);
  PngDecoder png;
  for (int i = 0; i < 400; ++i) {
    const int colorType = std::array{0, 2, 3, 4, 6}[random() % 5];
    const int width = 1 + static_cast<int>(random() % 70);
    const int height = 1 + static_cast<int>(random() % 70);
    pngwrite::Image image = pngtest::RandomImage(random, width, height, colorType);
    // Whatever RandomImage put here is dropped, so that the list has exactly one entry per row.
    image.filters.clear();
    for (int y = 0; y < height; ++y)
      image.filters.push_back(static_cast<std::uint8_t>(random() % 6));
    image.compressionLevel = static_cast<int>(random() % 10);
    image.imageDataChunks = 1 + static_cast<int>(random() % 5);
    SCOPED_TRACE("image " + std::to_string(i) + ": " + std::to_string(width) + " x " +
                 std::to_string(height) + ", colour type " + std::to_string(colorType));
    ExpectSameAsSpng(png, pngwrite::EncodePng(image));
  }
}

}  // namespace
}  // namespace dotwander
