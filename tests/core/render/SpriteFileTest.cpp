// The stored form of the whole sprite set: every name present, one PNG
// layout for all 302 files, all five row filters in use, and overlays and
// transparent pixels exactly as stored.
#include <gtest/gtest.h>
#include <zlib.h>

#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/render/SpritePicture.h"
#include "render/SpriteSet.h"

namespace dotwander::spritetest {
namespace {

// Needs four readable bytes from at on. Each byte is widened to unsigned before its shift, so a
// high byte such as 0x89 can't turn the value negative. The bytes 00 00 00 28 give 40.
std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 |
         static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// data is a view into the file passed to Chunks, so a Chunk is valid only as long as those bytes
// are.
struct Chunk {
  std::string type;
  std::span<const std::uint8_t> data;
};

// Splits a PNG file into its chunks, checking the signature, the lengths
// and every CRC on the way.
std::vector<Chunk> Chunks(std::span<const std::uint8_t> file) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<Chunk> chunks;
  // A short file fails on its size before std::equal can read past its end. The failure is
  // recorded and the walk still goes on.
  EXPECT_TRUE(file.size() > 8 && std::equal(kSignature, kSignature + 8, file.begin()));
  std::size_t at = 8;
  // Twelve bytes is the smallest chunk: length, type and CRC at four each, with no data.
  while (at + 12 <= file.size()) {
    const std::uint32_t length = BigEndian32(file, at);
    // A length that overruns the file ends the walk with at short of the file size, so the check
    // after the loop reports it.
    if (at + 12 + length > file.size()) break;
    // The CRC covers type and data but not the length field. For a 13-byte chunk at 8, the type is
    // at 12, the data at 16, the CRC at 29 and the next chunk at 33.
    const auto typeAndData = file.subspan(at + 4, 4 + length);
    const uLong crc = crc32(0L, typeAndData.data(), static_cast<uInt>(typeAndData.size()));
    EXPECT_EQ(BigEndian32(file, at + 8 + length), crc);
    chunks.push_back(
        {std::string(typeAndData.begin(), typeAndData.begin() + 4), file.subspan(at + 8, length)});
    at += 12 + length;
  }
  EXPECT_EQ(at, file.size()) << "bytes after the last chunk";
  return chunks;
}

std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> data, std::size_t expected) {
  // The spare byte exposes a stream that is too long: one byte over gives expected + 1, which
  // fails the caller's size check, and more than that makes uncompress fail.
  std::vector<std::uint8_t> out(expected + 1);
  uLongf length = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &length, data.data(), static_cast<uLong>(data.size())), Z_OK);
  out.resize(length);
  return out;
}

struct StoredImage {
  std::string name;
  int size;
};

// Two overlays plus 15 directions by 10 frames in two sizes: 2 + 300 = 302 entries.
std::vector<StoredImage> WholeSet() {
  std::vector<StoredImage> set = {{"black1", 40}, {"black2", 40}};
  for (int direction = 1; direction <= kDirections; ++direction) {
    for (int frame = 1; frame <= kFrames; ++frame) {
      set.push_back({FrameName(direction, frame, false), 40});
      set.push_back({FrameName(direction, frame, true), 35});
    }
  }
  return set;
}

TEST(SpriteFiles, EveryImageIsAnRgbaPngWithTheStoredChunkLayout) {
  // Gathered over the whole set, since a single image need not use all five filters.
  std::bitset<5> filtersSeen;
  for (const auto& [name, size] : WholeSet()) {
    SCOPED_TRACE(name);
    const std::vector<Chunk> chunks = Chunks(FindSprite(name));
    ASSERT_EQ(chunks.size(), 5u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "tEXt");
    EXPECT_EQ(chunks[2].type, "iTXt");
    EXPECT_EQ(chunks[3].type, "IDAT");
    EXPECT_EQ(chunks[4].type, "IEND");
    const auto header = chunks[0].data;
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(BigEndian32(header, 0), static_cast<std::uint32_t>(size));
    EXPECT_EQ(BigEndian32(header, 4), static_cast<std::uint32_t>(size));
    // bit depth 8, colour type 6, deflate, filter method 0, not interlaced
    EXPECT_EQ(std::vector<std::uint8_t>(header.begin() + 8, header.end()),
              (std::vector<std::uint8_t>{8, 6, 0, 0, 0}));
    // Each row is one filter byte and four bytes a pixel: 161 bytes at size 40, 141 at size 35.
    const std::size_t rowBytes = 1 + 4 * static_cast<std::size_t>(size);
    const std::vector<std::uint8_t> rows = Inflate(chunks[3].data, rowBytes * size);
    ASSERT_EQ(rows.size(), rowBytes * size);
    for (std::size_t at = 0; at < rows.size(); at += rowBytes) {
      // Has to stop the test before the next line, because bitset::set throws for 5 and above.
      ASSERT_LT(rows[at], 5) << "filter type of row " << at / rowBytes;
      filtersSeen.set(rows[at]);
    }
  }
  EXPECT_TRUE(filtersSeen.all()) << "filter types used: " << filtersSeen;
}

TEST(SpriteFiles, OverlaysAreBlackWithOneAlphaEverywhere) {
  for (const auto& [name, alpha] : {std::pair{"black1", 26}, std::pair{"black2", 51}}) {
    const Picture overlay = LoadSprite(name);
    ASSERT_EQ(overlay.width, 40);
    ASSERT_EQ(overlay.height, 40);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        const std::uint8_t* p = overlay.At(x, y);
        ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == alpha)
            << name << " at " << x << "," << y;
      }
    }
  }
}

TEST(SpriteFiles, FullyTransparentPixelsCarryBlackOrWhite) {
  for (const auto& [name, size] : WholeSet()) {
    const Picture picture = LoadSprite(name);
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const std::uint8_t* p = picture.At(x, y);
        if (p[3] != 0) continue;
        const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
        const bool white = p[0] == 255 && p[1] == 255 && p[2] == 255;
        ASSERT_TRUE(black || white) << name << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace dotwander::spritetest
