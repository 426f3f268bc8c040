/*
 * Turns an 8-bit RGBA image into the bytes of a complete PNG held in memory. EncodePng starts with
 * the signature and appends each chunk through PutChunk, which adds the length and checksum. The
 * pixels pass first through FilterImage, which puts a filter type byte before each row, and then
 * through Deflate, whose result becomes the single IDAT. The helpers keep no state between calls.
 * A failure reported by deflate surfaces as std::runtime_error.
 */
#include "PngEncoder.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace dotwander::spritegen {
namespace {

// Also the step back to the same channel of the pixel on the left, which the filters predict from:
// byte 5 (green of pixel 1) looks at byte 1.
constexpr int kBytesPerPixel = 4;
constexpr int kFilterTypes = 5;

void PutBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

// The length counts the data alone, while the checksum covers type and data. An empty IEND
// therefore has length 0 and a checksum over its four type letters. `type` must be exactly four
// characters, as nothing here pads or checks it.
void PutChunk(std::vector<std::uint8_t>& out, std::string_view type,
              const std::vector<std::uint8_t>& data) {
  PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  // Kept as an index, not a pointer, because the inserts below may reallocate the vector.
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0L, &out[typeAt], static_cast<uInt>(out.size() - typeAt));
  PutBigEndian32(out, static_cast<std::uint32_t>(crc));
}

void PutText(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Picks the neighbour closest to left + up - upLeft. With left 10, up 20 and upLeft 12 the
// estimate is 18, the distances are 8, 2 and 6, and up wins. Ties go to left, then up; a decoder
// repeats the same choice, so the order of these tests is part of the format.
std::uint8_t Paeth(int left, int up, int upLeft) {
  const int p = left + up - upLeft;
  const int pa = std::abs(p - left);
  const int pb = std::abs(p - up);
  const int pc = std::abs(p - upLeft);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(left);
  if (pb <= pc) return static_cast<std::uint8_t>(up);
  return static_cast<std::uint8_t>(upLeft);
}

// Filters one row with `type`; `previous` is the unfiltered row above
// (all zeros for the first row).
std::vector<std::uint8_t> FilterRow(int type, const std::uint8_t* row, const std::uint8_t* previous,
                                    std::size_t length) {
  std::vector<std::uint8_t> out(length);
  for (std::size_t i = 0; i < length; ++i) {
    // The first pixel of a row has no left neighbours, so zeros stand in for them, as decoders
    // also assume.
    const int left = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
    const int up = previous[i];
    const int upLeft = i >= kBytesPerPixel ? previous[i - kBytesPerPixel] : 0;
    int predictor = 0;
    switch (type) {
      case 0:
        predictor = 0;
        break;
      case 1:
        predictor = left;
        break;
      case 2:
        predictor = up;
        break;
      case 3:
        // The sum is an int and does not wrap at 256: 200 and 101 give 150.
        predictor = (left + up) / 2;
        break;
      default:
        predictor = Paeth(left, up, upLeft);
        break;
    }
    // The difference wraps modulo 256, so 3 minus 5 is stored as 254; the decoder's addition wraps
    // back to 3.
    out[i] = static_cast<std::uint8_t>(row[i] - predictor);
  }
  return out;
}

long SumOfAbsolutes(const std::vector<std::uint8_t>& filtered) {
  long sum = 0;
  // Reading the byte as signed makes a small negative difference cheap: 254 counts as 2, not 254.
  for (std::uint8_t v : filtered) sum += std::abs(static_cast<int>(static_cast<std::int8_t>(v)));
  return sum;
}

// The result holds rowLength + 1 bytes per row, the extra one being the filter type. Filters read
// the original pixels of the row above, never its filtered form, so each row's choice is
// independent of the others.
std::vector<std::uint8_t> FilterImage(const RgbaImage& image, RowFilterChoice choice) {
  const std::size_t rowLength = static_cast<std::size_t>(image.width) * kBytesPerPixel;
  const std::vector<std::uint8_t> zeros(rowLength, 0);
  std::vector<std::uint8_t> out;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.At(0, y);
    const std::uint8_t* previous = y > 0 ? image.At(0, y - 1) : zeros.data();
    // Final for None and RoundRobin, where row 7 gets type 2; the minimum-sum search below starts
    // afresh from type 0.
    int best = choice == RowFilterChoice::None ? 0 : y % kFilterTypes;
    std::vector<std::uint8_t> bestRow = FilterRow(best, row, previous, rowLength);
    if (choice == RowFilterChoice::MinimumSumOfAbsolutes) {
      best = 0;
      bestRow = FilterRow(0, row, previous, rowLength);
      long bestSum = SumOfAbsolutes(bestRow);
      for (int type = 1; type < kFilterTypes; ++type) {
        std::vector<std::uint8_t> candidate = FilterRow(type, row, previous, rowLength);
        const long sum = SumOfAbsolutes(candidate);
        if (sum < bestSum) {
          best = type;
          bestSum = sum;
          bestRow = std::move(candidate);
        }
      }
    }
    out.push_back(static_cast<std::uint8_t>(best));
    out.insert(out.end(), bestRow.begin(), bestRow.end());
  }
  return out;
}

// zlib stream with fixed parameters: the same input gives the same bytes.
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw,
                                  IdatCompression compression) {
  const int level = compression == IdatCompression::Stored ? Z_NO_COMPRESSION : Z_BEST_COMPRESSION;
  z_stream stream{};
  // Window bits of 15 ask for the zlib wrapper that IDAT requires; a negative value would give raw
  // deflate. Memory level 9 is zlib's highest.
  if (deflateInit2(&stream, level, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // deflateBound, asked after initialisation, gives the worst-case size for these settings, so a
  // single Z_FINISH call can complete without growing the buffer.
  std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(raw.size())));
  // zlib declares its input pointer non-const by default but only reads through it.
  stream.next_in = const_cast<Bytef*>(raw.data());
  stream.avail_in = static_cast<uInt>(raw.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  // The count is read before deflateEnd, and deflateEnd comes before the status check so that the
  // failing path releases zlib's memory too.
  const std::size_t produced = stream.total_out;
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  out.resize(produced);
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const RgbaImage& image, PngLayout layout, const PngText& text) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

  std::vector<std::uint8_t> header;
  PutBigEndian32(header, static_cast<std::uint32_t>(image.width));
  PutBigEndian32(header, static_cast<std::uint32_t>(image.height));
  // bit depth 8, colour type 6 (RGBA), deflate, adaptive filtering, no interlace
  header.insert(header.end(), {8, 6, 0, 0, 0});
  PutChunk(out, "IHDR", header);

  std::vector<std::uint8_t> software;
  PutText(software, "Software");
  // The zero byte ends the keyword; the text after it needs no terminator, as the chunk length
  // marks its end.
  software.push_back(0);
  PutText(software, text.software);
  PutChunk(out, "tEXt", software);

  std::vector<std::uint8_t> xmp;
  PutText(xmp, "XML:com.adobe.xmp");
  // keyword end, not compressed, method 0, no language tag, no translated keyword
  xmp.insert(xmp.end(), {0, 0, 0, 0, 0});
  PutText(xmp, text.xmpPacket);
  PutChunk(out, "iTXt", xmp);

  PutChunk(out, "IDAT", Deflate(FilterImage(image, layout.filters), layout.compression));
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace dotwander::spritegen
