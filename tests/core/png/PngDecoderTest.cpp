// Decoding valid PNG files: every colour and filter type, image data split
// over chunks, and one decoder reused for frame after frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

#include "core/png/PngTestSupport.h"
#include "png/PngDecoder.h"

namespace dotwander {
namespace {

using pngwrite::Bytes;
using pngwrite::Image;

void ExpectDecodedAs(const PngDecoder& png, const Image& image) {
  ASSERT_FALSE(png.Empty());
  ASSERT_EQ(png.Width(), image.width);
  ASSERT_EQ(png.Height(), image.height);
  EXPECT_EQ(png.ColorType(), image.colorType);
  ASSERT_EQ(png.Channels(), pngwrite::SamplesPerPixel(image.colorType));
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * png.Channels();
  for (int y = 0; y < image.height; ++y) {
    const auto row = png.Row(y);
    ASSERT_EQ(row.size(), rowBytes);
    const Bytes expected(image.samples.begin() + y * rowBytes,
                         image.samples.begin() + (y + 1) * rowBytes);
    ASSERT_EQ(Bytes(row.begin(), row.end()), expected) << "row " << y;
  }
}

// Every colour type with every filter type on every row, at the sprite
// sizes and at the sizes where a row is shorter than a vector.
TEST(PngDecoder, DecodesEveryColourTypeWithEveryFilterType) {
  std::mt19937 random(7);
  PngDecoder png;
  const int sizes[][2] = {{1, 1}, {1, 6}, {6, 1}, {3, 5}, {35, 35}, {40, 40}, {17, 9}};
  for (int colorType : {0, 2, 3, 4, 6}) {
    for (std::uint8_t filter : {0, 1, 2, 3, 4, 5}) {
      for (const auto& size : sizes) {
        for (bool fewValues : {false, true}) {
          SCOPED_TRACE("colour type " + std::to_string(colorType) + ", filter " +
                       std::to_string(filter) + ", " + std::to_string(size[0]) + " x " +
                       std::to_string(size[1]) + (fewValues ? ", few values" : ""));
          Image image = pngtest::RandomImage(random, size[0], size[1], colorType);
          // Few distinct values make the Paeth predictor's ties common.
          if (fewValues && colorType != 3) {
            for (auto& v : image.samples) v &= 0xc0;
          }
          image.filters = {filter};
          png.Load(pngwrite::EncodePng(image));
          ExpectDecodedAs(png, image);
          EXPECT_EQ(Bytes(png.Palette().begin(), png.Palette().end()), image.palette);
          EXPECT_EQ(Bytes(png.PaletteAlpha().begin(), png.PaletteAlpha().end()),
                    image.paletteAlpha);
        }
      }
    }
  }
}

// Hand-worked rows of a 2 x 2 image, whatever the bytes per pixel: each
// sample is repeated in every channel, so each channel holds these values.
struct FilterCase {
  const char* what;
  std::uint8_t topFilter;
  std::uint8_t top[2];
  std::uint8_t bottomFilter;
  std::uint8_t bottom[2];
  std::uint8_t expectedTop[2];
  std::uint8_t expectedBottom[2];
};

const FilterCase kFilterCases[] = {
    {"Sub wraps", 0, {0, 0}, 1, {200, 100}, {0, 0}, {200, 44}},
    {"Up wraps", 0, {250, 3}, 2, {10, 255}, {250, 3}, {4, 2}},
    {"Average sums in 9 bits", 0, {0, 250}, 3, {200, 5}, {0, 250}, {200, 230}},
    {"Average of the first pixel halves the one above",
     0,
     {255, 0},
     3,
     {1, 0},
     {255, 0},
     {128, 64}},
    {"Paeth tie between left and upper left takes left", 0, {3, 4}, 4, {254, 5}, {3, 4}, {1, 6}},
    {"Paeth tie between above and upper left takes above", 0, {3, 7}, 4, {254, 5}, {3, 7}, {1, 12}},
    {"Paeth takes upper left when nearest", 0, {120, 200}, 4, {186, 5}, {120, 200}, {50, 125}},
    {"top row: Up adds nothing", 2, {100, 50}, 0, {0, 0}, {100, 50}, {0, 0}},
    {"top row: Average halves the left", 3, {100, 50}, 0, {0, 0}, {100, 100}, {0, 0}},
    {"top row: Paeth takes the left", 4, {100, 50}, 0, {0, 0}, {100, 150}, {0, 0}},
};

TEST(PngDecoder, UndoesEachFilterAsWorkedByHand) {
  PngDecoder png;
  for (const FilterCase& c : kFilterCases) {
    for (int colorType : {0, 4, 2, 6}) {
      SCOPED_TRACE(std::string(c.what) + ", colour type " + std::to_string(colorType));
      const int channels = pngwrite::SamplesPerPixel(colorType);
      Bytes rows;
      for (const auto& [filter, samples] :
           {std::pair{c.topFilter, c.top}, std::pair{c.bottomFilter, c.bottom}}) {
        rows.push_back(filter);
        for (int x = 0; x < 2; ++x) rows.insert(rows.end(), channels, samples[x]);
      }
      Bytes file = pngwrite::Signature();
      pngwrite::Append(file, pngwrite::Chunk("IHDR", pngwrite::HeaderData(2, 2, 8, colorType)));
      pngwrite::Append(file, pngwrite::Chunk("IDAT", pngwrite::Compress(rows)));
      pngwrite::Append(file, pngwrite::Chunk("IEND", {}));
      png.Load(file);
      for (int x = 0; x < 2; ++x) {
        for (int s = 0; s < channels; ++s) {
          EXPECT_EQ(png.Row(0)[x * channels + s], c.expectedTop[x]);
          EXPECT_EQ(png.Row(1)[x * channels + s], c.expectedBottom[x]);
        }
      }
    }
  }
}

// The image data may be split anywhere over any number of IDAT chunks,
// empty ones included, and unknown ancillary chunks are skipped wherever
// they stand.
TEST(PngDecoder, ReadsImageDataSplitOverChunksAndSkipsAncillaryChunks) {
  std::mt19937 random(11);
  const Image image = pngtest::RandomImage(random, 40, 40, 6);
  const Bytes compressed = pngwrite::Compress(pngwrite::FilterRows(image));
  const Bytes text = {'S', 'o', 'f', 't', 'w', 'a', 'r', 'e', 0, 'x'};
  const Bytes header = pngwrite::Chunk("IHDR", pngwrite::HeaderData(40, 40, 8, 6));

  struct Layout {
    const char* what;
    std::size_t pieceBytes;
    bool emptyChunksBetween;
    bool ancillaryBefore;
    bool ancillaryAfter;
  };
  const Layout layouts[] = {
      {"one chunk", compressed.size(), false, false, false},
      {"two chunks", compressed.size() / 2 + 1, false, false, false},
      {"one byte each", 1, false, false, false},
      {"empty chunks between", 100, true, false, false},
      {"text before and after, as the sprites have", compressed.size(), false, true, true},
      {"split, with text before and after", 7, true, true, true},
  };
  PngDecoder png;
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.what);
    Bytes file = pngwrite::Signature();
    pngwrite::Append(file, header);
    if (layout.ancillaryBefore) {
      pngwrite::Append(file, pngwrite::Chunk("tEXt", text));
      pngwrite::Append(file, pngwrite::Chunk("iTXt", text));
      pngwrite::Append(file, pngwrite::Chunk("prVt", text));  // private, not known to anyone
    }
    for (std::size_t at = 0; at < compressed.size(); at += layout.pieceBytes) {
      const std::size_t n = std::min(layout.pieceBytes, compressed.size() - at);
      pngwrite::Append(file, pngwrite::Chunk("IDAT", std::span(compressed).subspan(at, n)));
      if (layout.emptyChunksBetween) pngwrite::Append(file, pngwrite::Chunk("IDAT", {}));
    }
    if (layout.ancillaryAfter) pngwrite::Append(file, pngwrite::Chunk("tEXt", text));
    pngwrite::Append(file, pngwrite::Chunk("IEND", {}));
    png.Load(file);
    ExpectDecodedAs(png, image);
  }
}

// Frames of both sizes and all colour types follow one another in one
// decoder; each load shows only its own frame.
TEST(PngDecoder, EachLoadReplacesTheFrameBefore) {
  std::mt19937 random(5);
  PngDecoder png;
  EXPECT_TRUE(png.Empty());
  EXPECT_EQ(png.Width(), 0);
  for (int round = 0; round < 40; ++round) {
    const int colorType = std::array{0, 2, 3, 4, 6}[round % 5];
    const int size = round % 2 ? 35 : 40;
    const Image image = pngtest::RandomImage(random, size, size + round % 3, colorType);
    png.Load(pngwrite::EncodePng(image));
    ExpectDecodedAs(png, image);
  }
}

}  // namespace
}  // namespace dotwander
