// Writes 8-bit PNG files: whole images with chosen row filters, colour
// types, chunk layouts and compression, and the pieces (chunks, header,
// filtered rows, zlib streams) to put odd or damaged files together from.
// The output depends only on the input, so written files can be reproduced.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dotwander::pngwrite {

using Bytes = std::vector<std::uint8_t>;

// A row filter choice beyond the format's types 0 to 4: per row, the type
// whose output has the least sum of absolute values (bytes read as signed),
// the usual heuristic; ties go to the lower type.
inline constexpr std::uint8_t kBestFilter = 5;

struct Image {
  int width = 1;
  int height = 1;
  int colorType = 6;
  Bytes samples;  // unfiltered rows of width * SamplesPerPixel(colorType) bytes
  // Filter type of each row, repeated when shorter than the image: 0 to 4,
  // or kBestFilter.
  Bytes filters = {0};
  Bytes palette;                   // RGB triples, for colour type 3
  Bytes paletteAlpha;              // a tRNS chunk, when not empty
  std::vector<Bytes> extraChunks;  // whole chunks, written before the image data
  int imageDataChunks = 1;         // the compressed data split over this many IDATs
  int compressionLevel = 6;        // zlib's 0 (stored blocks) to 9 (best)
};

int SamplesPerPixel(int colorType);

Bytes Signature();
Bytes Chunk(std::string_view type, std::span<const std::uint8_t> data);
Bytes HeaderData(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType,
                 int interlace = 0);
// The rows of `image`, each after its filter-type byte, filtered.
Bytes FilterRows(const Image& image);
// A zlib stream with fixed parameters (32 KiB window, memory level 9).
Bytes Compress(std::span<const std::uint8_t> data, int level = 6);
// Signature, IHDR, PLTE and tRNS when given, the extra chunks, IDAT, IEND.
Bytes EncodePng(const Image& image);

void Append(Bytes& to, std::span<const std::uint8_t> bytes);

}  // namespace dotwander::pngwrite
