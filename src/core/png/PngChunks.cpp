/*
 * Steps through a PNG held in memory: the constructor matches the eight signature bytes, then each
 * call to Next() checks one chunk and hands back its type with a view of its data. The views point
 * into the caller's bytes, so those must outlive both the reader and its chunks. Next() knows no
 * chunk meanings; the caller stops at IEND, since a call at the end of the file throws.
 */
#include "png/PngChunks.h"

#include <zlib.h>

#include <algorithm>

#include "Error.h"

namespace dotwander {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC
constexpr std::uint32_t kMaxChunkLength = 0x7fffffffu;

bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string ChunkName(std::uint32_t type) {
  return {static_cast<char>(type >> 24), static_cast<char>((type >> 16) & 0xff),
          static_cast<char>((type >> 8) & 0xff), static_cast<char>(type & 0xff)};
}

PngChunkReader::PngChunkReader(std::span<const std::uint8_t> file, PngChecksums checksums)
    : file_(file), offset_(sizeof kSignature), checksums_(checksums) {
  if (file.size() < sizeof kSignature ||
      !std::equal(std::begin(kSignature), std::end(kSignature), file.begin())) {
    throw PngError("Invalid PNG image: the PNG signature is missing.");
  }
}

PngChunk PngChunkReader::Next() {
  // Cannot wrap: the constructor demands the eight signature bytes, and offset_ moves only past
  // chunks found to fit.
  const std::size_t left = file_.size() - offset_;
  if (left == 0) throw PngError("Invalid PNG image: the file ends before its IEND chunk.");
  if (left < kChunkOverhead) throw PngError("Invalid PNG image: the file ends inside a chunk.");
  const std::uint8_t* head = file_.data() + offset_;
  const std::uint32_t length = ReadBigEndian32(head);
  const std::uint32_t type = ReadBigEndian32(head + 4);
  if (!IsLetter(head[4]) || !IsLetter(head[5]) || !IsLetter(head[6]) || !IsLetter(head[7])) {
    throw PngError("Invalid PNG image: a chunk has a name that is not four letters.");
  }
  if (length > kMaxChunkLength) {
    throw PngError("Invalid PNG image: chunk " + ChunkName(type) + " has an invalid length.");
  }
  // Subtracting from left avoids a sum that could overflow. With 20 bytes left, a length of 8
  // still fits and 9 does not.
  if (length > left - kChunkOverhead) {
    throw PngError("Invalid PNG image: the file ends inside chunk " + ChunkName(type) + ".");
  }
  const std::uint8_t* data = head + 8;
  if (checksums_ == PngChecksums::Verify) {
    const std::uint32_t storedCrc = ReadBigEndian32(data + length);
    // The CRC covers name and data but not the length, hence the two chained calls.
    const uLong crc = crc32(crc32(0, head + 4, 4), data, length);
    if (crc != storedCrc) {
      throw PngError("Invalid PNG image: chunk " + ChunkName(type) + " fails its CRC check.");
    }
  }
  offset_ += kChunkOverhead + length;
  return {type, {data, length}};
}

}  // namespace dotwander
