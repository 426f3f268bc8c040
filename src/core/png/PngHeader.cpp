/*
 * Parses IHDR into a PngHeader and rejects whatever the decoder cannot take, so that later steps
 * can do their size arithmetic without checks of their own. Rules of the format are tested first
 * and limits of this reader second, which is why messages begin with either "Invalid" or
 * "Unsupported". The colour type determines the channel count and the allowed bit depths.
 */
#include "png/PngHeader.h"

#include <string>

#include "Error.h"
#include "png/PngChunks.h"

namespace dotwander {
namespace {

constexpr std::uint32_t kMaxDimension = 0x7fffffffu;
// The largest decoded image this reader holds. Sprites are 40 x 40; the
// bound keeps a lying header from asking for gigabytes.
constexpr std::uint64_t kMaxSampleBytes = std::uint64_t{1} << 28;

// Returns 0 for a colour type that PNG does not define, which ParsePngHeader takes as the sign to
// reject it.
int ChannelsOf(int colorType) {
  switch (colorType) {
    case 0:
      return 1;
    case 2:
      return 3;
    case 3:
      return 1;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 0;
  }
}

// Expects a known colour type: the default case stands for 2, 4 and 6 and would also accept an
// unknown one, so the channel check has to run first.
bool IsAllowedBitDepth(int colorType, int bitDepth) {
  switch (colorType) {
    case 0:
      return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case 3:
      return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    default:
      return bitDepth == 8 || bitDepth == 16;
  }
}

}  // namespace

PngHeader ParsePngHeader(std::span<const std::uint8_t> data) {
  // The reads below use fixed offsets up to 12 and depend on this check.
  if (data.size() != 13) throw PngError("Invalid PNG image: chunk IHDR has the wrong length.");
  PngHeader header;
  header.width = ReadBigEndian32(data.data());
  header.height = ReadBigEndian32(data.data() + 4);
  const int bitDepth = data[8];
  header.colorType = data[9];
  const int compression = data[10];
  const int filterMethod = data[11];
  const int interlace = data[12];

  if (header.width == 0 || header.width > kMaxDimension) {
    throw PngError("Invalid PNG image: the width " + std::to_string(header.width) +
                   " is out of range.");
  }
  if (header.height == 0 || header.height > kMaxDimension) {
    throw PngError("Invalid PNG image: the height " + std::to_string(header.height) +
                   " is out of range.");
  }
  header.channels = ChannelsOf(header.colorType);
  if (header.channels == 0) {
    throw PngError("Invalid PNG image: unknown colour type " + std::to_string(header.colorType) +
                   ".");
  }
  if (!IsAllowedBitDepth(header.colorType, bitDepth)) {
    throw PngError("Invalid PNG image: bit depth " + std::to_string(bitDepth) +
                   " is not allowed with colour type " + std::to_string(header.colorType) + ".");
  }
  if (compression != 0) throw PngError("Invalid PNG image: unknown compression method.");
  if (filterMethod != 0) throw PngError("Invalid PNG image: unknown filter method.");
  if (interlace > 1) throw PngError("Invalid PNG image: unknown interlace method.");

  // From here on the header is valid PNG. A 16-bit image with a bad interlace byte has therefore
  // already been reported as invalid, not as unsupported.
  if (bitDepth == 16) {
    throw PngError("Unsupported PNG image: images with 16 bits per sample cannot be read.");
  }
  if (bitDepth < 8) {
    throw PngError(
        "Unsupported PNG image: images with fewer than 8 bits per sample cannot be read.");
  }
  if (interlace == 1) throw PngError("Unsupported PNG image: interlaced images cannot be read.");
  // Cannot overflow 64 bits: both dimensions are below 2^31 and there are at most 4 channels. An
  // RGBA image of 8192 x 8192 comes to exactly 2^28 and is accepted; one more column is too large.
  const std::uint64_t sampleBytes =
      std::uint64_t{header.width} * header.height * static_cast<std::uint64_t>(header.channels);
  if (sampleBytes > kMaxSampleBytes) {
    throw PngError("Unsupported PNG image: " + std::to_string(header.width) + " x " +
                   std::to_string(header.height) + " pixels is too large.");
  }
  return header;
}

}  // namespace dotwander
