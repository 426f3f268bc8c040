// Walks the chunks of a PNG file, checking each one's length and CRC before
// anything looks at its data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace dotwander {

// A chunk type as the four letters read as one big-endian number.
constexpr std::uint32_t PngChunkType(const char (&name)[5]) {
  return (std::uint32_t{static_cast<unsigned char>(name[0])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(name[1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(name[2])} << 8) |
         std::uint32_t{static_cast<unsigned char>(name[3])};
}

inline constexpr std::uint32_t kChunkIHDR = PngChunkType("IHDR");
inline constexpr std::uint32_t kChunkPLTE = PngChunkType("PLTE");
inline constexpr std::uint32_t kChunkIDAT = PngChunkType("IDAT");
inline constexpr std::uint32_t kChunkIEND = PngChunkType("IEND");
inline constexpr std::uint32_t kChunkTRNS = PngChunkType("tRNS");

// Bit 5 of the first letter: lower case marks a chunk a reader may skip.
constexpr bool IsCriticalChunk(std::uint32_t type) { return (type & 0x20000000u) == 0; }

// The four letters of a chunk type, for messages.
std::string ChunkName(std::uint32_t type);

// Whether a read checks the CRCs and the zlib checksum. Skipping them is for
// bytes that have passed the checks before and cannot have changed since.
enum class PngChecksums { Verify, Skip };

struct PngChunk {
  std::uint32_t type = 0;
  std::span<const std::uint8_t> data;
};

class PngChunkReader {
 public:
  // Checks the PNG signature; throws PngError when it is missing.
  explicit PngChunkReader(std::span<const std::uint8_t> file,
                          PngChecksums checksums = PngChecksums::Verify);

  // The next chunk, its length, name and (unless skipped) CRC checked.
  // Throws PngError when the file ends inside it, before it, or when it is
  // damaged.
  PngChunk Next();

 private:
  std::span<const std::uint8_t> file_;
  std::size_t offset_;
  PngChecksums checksums_;
};

inline std::uint32_t ReadBigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

}  // namespace dotwander
