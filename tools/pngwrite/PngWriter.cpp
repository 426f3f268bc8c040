/*
 * Builds PNG files in memory. Each row becomes a filter-type byte plus differences from
 * neighbouring bytes, the result is deflated as one stream, and that stream is cut into pieces
 * wrapped in chunks behind the signature. EncodePng drives this path, and its steps also work
 * alone since they share no state. Failed size checks and zlib errors surface as exceptions, so no
 * partial file is returned.
 */
#include "pngwrite/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace dotwander::pngwrite {
namespace {

void PutBigEndian32(std::uint8_t* to, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) to[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The predictor as the PNG format states it, written independently of the
// decoder's own arrangement.
int Paeth(int a, int b, int c) {
  // The neighbour nearest to a + b - c wins, with ties going to a, then b; a decoder must break
  // them the same way. For a=10, b=20, c=12, p is 18 and the distances are 8, 2 and 6, so b is
  // chosen.
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

Bytes FilterRow(int type, const std::uint8_t* row, const std::uint8_t* above, std::size_t length,
                int bpp) {
  Bytes out(length);
  for (std::size_t i = 0; i < length; ++i) {
    // Neighbours come from the unfiltered rows, and those left of or above the image count as 0.
    // The step back is one whole pixel, so a sample is compared with its own channel.
    const int a = i >= static_cast<std::size_t>(bpp) ? row[i - bpp] : 0;
    const int b = above ? above[i] : 0;
    const int c = above && i >= static_cast<std::size_t>(bpp) ? above[i - bpp] : 0;
    int predicted = 0;
    switch (type) {
      case 1:
        predicted = a;
        break;
      case 2:
        predicted = b;
        break;
      case 3:
        predicted = (a + b) / 2;
        break;
      case 4:
        predicted = Paeth(a, b, c);
        break;
      default:
        break;
    }
    // The difference wraps modulo 256, which loses nothing: 5 predicted as 10 is stored as 251,
    // and adding 10 back gives 5.
    out[i] = static_cast<std::uint8_t>(row[i] - predicted);
  }
  return out;
}

long SumOfMagnitudes(const Bytes& filtered) {
  long sum = 0;
  for (std::uint8_t v : filtered) sum += v < 128 ? v : 256 - v;
  return sum;
}

}  // namespace

int SamplesPerPixel(int colorType) {
  switch (colorType) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

void Append(Bytes& to, std::span<const std::uint8_t> bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

Bytes Signature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}; }

Bytes Chunk(std::string_view type, std::span<const std::uint8_t> data) {
  if (data.size() > 0x7fffffff) throw std::length_error("chunk too long");
  Bytes out(12 + data.size());
  PutBigEndian32(out.data(), static_cast<std::uint32_t>(data.size()));
  std::copy(type.begin(), type.end(), out.begin() + 4);
  std::copy(data.begin(), data.end(), out.begin() + 8);
  // The CRC covers type and data but not the length field, so it starts at offset 4.
  const uLong crc = crc32(0, out.data() + 4, static_cast<uInt>(4 + data.size()));
  PutBigEndian32(out.data() + 8 + data.size(), static_cast<std::uint32_t>(crc));
  return out;
}

Bytes HeaderData(std::uint32_t width, std::uint32_t height, int bitDepth, int colorType,
                 int interlace) {
  // Bytes 10 and 11, the compression and filter methods, stay 0, the only value PNG defines.
  Bytes out(13);
  PutBigEndian32(out.data(), width);
  PutBigEndian32(out.data() + 4, height);
  out[8] = static_cast<std::uint8_t>(bitDepth);
  out[9] = static_cast<std::uint8_t>(colorType);
  out[12] = static_cast<std::uint8_t>(interlace);
  return out;
}

Bytes FilterRows(const Image& image) {
  const int bpp = SamplesPerPixel(image.colorType);
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * bpp;
  if (image.samples.size() != rowBytes * image.height) throw std::logic_error("sample count");
  Bytes out;
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.samples.data() + y * rowBytes;
    const std::uint8_t* above = y > 0 ? row - rowBytes : nullptr;
    int type = image.filters[static_cast<std::size_t>(y) % image.filters.size()];
    Bytes filtered;
    if (type == kBestFilter) {
      for (int candidate = 0; candidate < 5; ++candidate) {
        Bytes trial = FilterRow(candidate, row, above, rowBytes, bpp);
        // Candidate 0 is taken unconditionally, because filtered is still empty and its sum of 0
        // could not be beaten.
        if (candidate == 0 || SumOfMagnitudes(trial) < SumOfMagnitudes(filtered)) {
          filtered = std::move(trial);
          type = candidate;
        }
      }
    } else {
      filtered = FilterRow(type, row, above, rowBytes, bpp);
    }
    out.push_back(static_cast<std::uint8_t>(type));
    Append(out, filtered);
  }
  return out;
}

Bytes Compress(std::span<const std::uint8_t> data, int level) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // The bound depends on the parameters set above and lets a single Z_FINISH call complete the
  // stream.
  Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  // The count is read before deflateEnd, and the stream is released before the status check can
  // throw.
  const std::size_t produced = stream.total_out;
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  out.resize(produced);
  return out;
}

Bytes EncodePng(const Image& image) {
  Bytes out = Signature();
  Append(out,
         Chunk("IHDR", HeaderData(static_cast<std::uint32_t>(image.width),
                                  static_cast<std::uint32_t>(image.height), 8, image.colorType)));
  if (!image.palette.empty()) Append(out, Chunk("PLTE", image.palette));
  if (!image.paletteAlpha.empty()) Append(out, Chunk("tRNS", image.paletteAlpha));
  for (const Bytes& chunk : image.extraChunks) Append(out, chunk);
  const Bytes compressed = Compress(FilterRows(image), image.compressionLevel);
  const std::size_t pieces = static_cast<std::size_t>(image.imageDataChunks);
  for (std::size_t k = 0; k < pieces; ++k) {
    // Multiplying before dividing makes the pieces meet exactly and cover everything: 10 bytes in
    // 3 pieces give 0-3, 3-6 and 6-10. With more pieces than bytes, some chunks are empty.
    const std::size_t begin = compressed.size() * k / pieces;
    const std::size_t end = compressed.size() * (k + 1) / pieces;
    Append(out, Chunk("IDAT", std::span(compressed).subspan(begin, end - begin)));
  }
  Append(out, Chunk("IEND", {}));
  return out;
}

}  // namespace dotwander::pngwrite
