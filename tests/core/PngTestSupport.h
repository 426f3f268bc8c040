// Writes PNG files for tests: whole images with chosen filters, colour types
// and chunk layouts, and the pieces to build damaged ones from.
#pragma once

#include <cstdint>
#include <random>
#include <span>
#include <string_view>
#include <vector>

namespace dotwander::pngtest {

using Bytes = std::vector<std::uint8_t>;

struct TestImage {
  int width = 1;
  int height = 1;
  int colorType = 6;
  Bytes samples;  // unfiltered rows of width * SamplesPerPixel(colorType) bytes
  // Filter type of each row, repeated when shorter than the image; 0 to 4,
  // or 5 for the type that gives the smallest sum of absolute differences.
  Bytes filters = {0};
  Bytes palette;            // RGB triples, for colour type 3
  Bytes paletteAlpha;       // a tRNS chunk, when not empty
  int imageDataChunks = 1;  // the compressed data split over this many IDATs
  int compressionLevel = 6;
};

inline constexpr std::uint8_t kBestFilter = 5;

int SamplesPerPixel(int colorType);

Bytes Signature();
Bytes Chunk(std::string_view type, std::span<const std::uint8_t> data);
Bytes HeaderData(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType,
                 int interlace = 0);
// The rows of `image`, each after its filter-type byte, filtered.
Bytes FilterRows(const TestImage& image);
Bytes Compress(std::span<const std::uint8_t> data, int level = 6);
Bytes EncodePng(const TestImage& image);

// A picture with soft gradients, flat areas and noise, like a sprite's
// content, so that every filter type has rows it suits.
TestImage RandomImage(std::mt19937& random, int width, int height, int colorType);

void Append(Bytes& to, std::span<const std::uint8_t> bytes);

}  // namespace dotwander::pngtest
