/*
 * Turns a PNG file into rows of unfiltered 8-bit samples in three steps that Load runs in order:
 * ReadChunks checks the chunk sequence and gathers the IDAT views, Inflate expands them into one
 * buffer, and Unfilter restores the samples in place. All three work on the spare one of two
 * images, and Load makes it current only after the last step. The accessors read the current
 * image. One zlib stream and both buffers are shared by successive loads, so a decoder handles one
 * load at a time.
 */
#include "png/PngDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Error.h"
#include "png/PngChunks.h"
#include "png/PngHeader.h"
#include "png/PngUnfilter.h"

namespace dotwander {
namespace {

// Deflate turns at best two bits into a 258-byte run, so compressed data
// this short cannot fill the image; refusing it early keeps a lying header
// from costing a large allocation.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// One decoded image. The buffer holds the rows as inflated, each after its
// filter-type byte, unfiltered in place; it only ever grows, so a warm
// decoder allocates nothing.
struct DecodedImage {
  PngHeader header;
  std::size_t rowBytes = 0;
  std::vector<std::uint8_t> rows;
  std::array<std::uint8_t, 3 * 256> palette{};
  std::size_t paletteBytes = 0;
  std::array<std::uint8_t, 256> paletteAlpha{};
  std::size_t paletteAlphaCount = 0;
};

std::string SizeText(const PngHeader& h) {
  return std::to_string(h.width) + " x " + std::to_string(h.height) + " pixels";
}

[[noreturn]] void Fail(const std::string& detail) {
  throw PngError("Invalid PNG image: " + detail);
}

}  // namespace

struct PngDecoder::State {
  z_stream stream{};
  // Set once inflateInit has succeeded. It decides between setting up and resetting the stream,
  // and whether the destructor has anything to release.
  bool streamReady = false;
  // A load decodes into the image that is not shown and swaps only when it
  // succeeds, so a failed load leaves the previous frame in place.
  DecodedImage images[2];
  // Index into images, or -1 until a first load succeeds.
  int current = -1;
  // Views into the file passed to Load, filled by ReadChunks and used by Inflate. They are left
  // over after the load and must not be read then, as the caller may have freed the file.
  std::vector<std::span<const std::uint8_t>> imageData;  // the IDAT chunks

  ~State() {
    if (streamReady) inflateEnd(&stream);
  }
  // Null while nothing has loaded; the size, type and palette accessors turn that into 0 or an
  // empty span.
  const DecodedImage* Current() const { return current < 0 ? nullptr : &images[current]; }

  void ReadChunks(std::span<const std::uint8_t> file, PngChecksums checksums, DecodedImage& out);
  void Inflate(PngChecksums checksums, DecodedImage& out);
  void Unfilter(DecodedImage& out);
};

// Runs until IEND returns or something throws; a file without IEND ends in the reader's own error.
// What follows IEND is not looked at.
void PngDecoder::State::ReadChunks(std::span<const std::uint8_t> file, PngChecksums checksums,
                                   DecodedImage& out) {
  PngChunkReader reader(file, checksums);
  PngChunk chunk = reader.Next();
  if (chunk.type != kChunkIHDR) Fail("the first chunk is not IHDR.");
  out.header = ParsePngHeader(chunk.data);
  // The image may hold an earlier load's palette. Zeroing the counts is enough to hide it, because
  // the arrays are read only up to them.
  out.paletteBytes = 0;
  out.paletteAlphaCount = 0;
  imageData.clear();

  const int colorType = out.header.colorType;
  enum class Phase { BeforeData, InData, AfterData } phase = Phase::BeforeData;
  bool seenPalette = false;
  bool seenTransparency = false;
  for (;;) {
    chunk = reader.Next();
    if (chunk.type == kChunkIDAT) {
      if (phase == Phase::AfterData) Fail("the IDAT chunks are not consecutive.");
      if (colorType == 3 && !seenPalette) Fail("the palette (PLTE) is missing.");
      phase = Phase::InData;
      imageData.push_back(chunk.data);
      continue;
    }
    // Any other chunk closes the run of IDAT chunks, so a later IDAT is refused above.
    if (phase == Phase::InData) phase = Phase::AfterData;
    if (chunk.type == kChunkIEND) {
      if (phase == Phase::BeforeData) Fail("there is no image data (IDAT).");
      if (!chunk.data.empty()) Fail("chunk IEND has the wrong length.");
      return;
    }
    if (chunk.type == kChunkIHDR) Fail("chunk IHDR appears twice.");
    if (chunk.type == kChunkPLTE) {
      if (seenPalette) Fail("chunk PLTE appears twice.");
      if (phase != Phase::BeforeData) Fail("chunk PLTE follows the image data.");
      if (colorType == 0 || colorType == 4) Fail("a grey image has a palette.");
      if (chunk.data.empty() || chunk.data.size() % 3 != 0 || chunk.data.size() > 3 * 256) {
        Fail("chunk PLTE has the wrong length.");
      }
      seenPalette = true;
      std::copy(chunk.data.begin(), chunk.data.end(), out.palette.begin());
      out.paletteBytes = chunk.data.size();
      continue;
    }
    if (chunk.type == kChunkTRNS) {
      if (seenTransparency) Fail("chunk tRNS appears twice.");
      if (phase != Phase::BeforeData) Fail("chunk tRNS follows the image data.");
      if (colorType == 4 || colorType == 6) Fail("an image with an alpha channel has chunk tRNS.");
      if (colorType == 3 && !seenPalette) Fail("chunk tRNS comes before the palette.");
      // Grey needs one 16-bit sample and RGB three. A palette image has one alpha byte per entry
      // and may give fewer: a PLTE of 48 bytes has 16 entries, so 0 to 16 bytes pass.
      const std::size_t expected = colorType == 0 ? 2 : colorType == 2 ? 6 : out.paletteBytes / 3;
      if (colorType == 3 ? chunk.data.size() > expected : chunk.data.size() != expected) {
        Fail("chunk tRNS has the wrong length.");
      }
      seenTransparency = true;
      if (colorType == 3) {
        std::copy(chunk.data.begin(), chunk.data.end(), out.paletteAlpha.begin());
        out.paletteAlphaCount = chunk.data.size();
      }
      continue;
    }
    // Unknown ancillary chunks fall through here and the loop moves on.
    if (IsCriticalChunk(chunk.type)) Fail("unknown critical chunk " + ChunkName(chunk.type) + ".");
  }
}

void PngDecoder::State::Inflate(PngChecksums checksums, DecodedImage& out) {
  const PngHeader& h = out.header;
  out.rowBytes = std::size_t{h.width} * static_cast<std::size_t>(h.channels);
  // Each row carries one filter-type byte in front. A 40 x 40 RGBA image has 160 sample bytes per
  // row and inflates to 40 * 161 = 6440 bytes.
  const std::uint64_t inflatedBytes = std::uint64_t{h.height} * (out.rowBytes + 1);
  std::uint64_t compressedBytes = 0;
  for (const auto& data : imageData) compressedBytes += data.size();
  // For those 6440 bytes, 5 compressed bytes are refused (6 * 1032 = 6192) and 6 are let through
  // (7 * 1032 = 7224). This has to come before the resize below to save the allocation.
  if (inflatedBytes > (compressedBytes + 1) * kMaxInflateRatio) {
    Fail("the image data is too short for " + SizeText(h) + ".");
  }
  // After a larger image the buffer stays longer than this one needs, so the code below goes by
  // inflatedBytes and not by rows.size().
  if (out.rows.size() < inflatedBytes) out.rows.resize(inflatedBytes);

  if (!streamReady) {
    if (inflateInit(&stream) != Z_OK) throw PngError("Out of memory for decoding a PNG image.");
    streamReady = true;
  } else {
    // Keeps the memory zlib already holds, and also recovers the stream after a load that threw
    // halfway.
    inflateReset(&stream);
  }
  // Set on every load, because the choice sticks to the stream and the load before may have chosen
  // otherwise.
  inflateValidate(&stream, checksums == PngChecksums::Verify ? 1 : 0);
  // Output beyond the image lands here, so that too much data is noticed
  // rather than ignored.
  std::uint8_t overflow[8];
  bool overflowing = false;
  bool ended = false;
  stream.next_out = out.rows.data();
  // Fits 32 bits: ParsePngHeader caps the samples at 2^28, and there are no more rows than
  // samples, so the total is at most 2^29.
  stream.avail_out = static_cast<uInt>(inflatedBytes);
  for (std::size_t k = 0; k < imageData.size(); ++k) {
    const auto data = imageData[k];
    // Empty IDAT chunks may still follow the end of the stream, but none with data.
    if (ended) {
      if (!data.empty()) Fail("the image data goes on after its end.");
      continue;
    }
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    // Finishing in the call that ends the stream spares zlib from keeping
    // a copy of the output as its window.
    const int flush = k + 1 == imageData.size() ? Z_FINISH : Z_NO_FLUSH;
    for (;;) {
      const int status = inflate(&stream, flush);
      // Once output goes to overflow, a single byte written there is one more than the image
      // holds.
      if (overflowing && stream.avail_out < sizeof overflow) {
        Fail("the image data is too long for " + SizeText(h) + ".");
      }
      if (status == Z_STREAM_END) {
        ended = true;
        if (stream.avail_in != 0) Fail("the image data goes on after its end.");
        break;
      }
      if (status == Z_MEM_ERROR) throw PngError("Out of memory for decoding a PNG image.");
      if (status == Z_NEED_DICT) Fail("the image data asks for a preset dictionary.");
      // Z_BUF_ERROR is not yet a fault: under Z_FINISH it can simply mean that the stream has not
      // ended, and an empty IDAT chunk causes it too. The input and output left over decide below.
      if (status != Z_OK && status != Z_BUF_ERROR) {
        Fail(std::string("the image data is damaged (") + (stream.msg ? stream.msg : "zlib") +
             ").");
      }
      // This chunk is used up, so the next one continues the stream. It must be tested before
      // Z_BUF_ERROR is treated as damage.
      if (stream.avail_in == 0) break;
      // The image is full but input remains, often just the end of the stream and its checksum.
      // Giving zlib the small spare buffer lets it reach that end, or shows that there is too much
      // data.
      if (stream.avail_out == 0 && !overflowing) {
        overflowing = true;
        stream.next_out = overflow;
        stream.avail_out = sizeof overflow;
        continue;
      }
      // Input and output space are both left, yet zlib cannot go on.
      if (status == Z_BUF_ERROR) Fail("the image data is damaged.");
    }
  }
  // Once overflowing, avail_out counts the spare buffer and the image is known to be full, so only
  // the first case can be too short.
  if (!overflowing && stream.avail_out != 0) {
    Fail("the image data is too short for " + SizeText(h) + ".");
  }
  // Every sample is there, but the stream's end and checksum are not.
  if (!ended) Fail("the image data is cut short.");
}

void PngDecoder::State::Unfilter(DecodedImage& out) {
  const PngHeader& h = out.header;
  const long badRow = UnfilterRows(out.rows.data(), out.rowBytes, h.height, h.channels);
  if (badRow >= 0) {
    // Unfiltering leaves the filter-type bytes alone, so the bad value is still there. With 160
    // sample bytes per row, row 3 starts at 3 * 161 = 483.
    const std::size_t at = static_cast<std::size_t>(badRow) * (out.rowBytes + 1);
    Fail("row " + std::to_string(badRow) + " has the unknown filter type " +
         std::to_string(out.rows[at]) + ".");
  }
  if (h.colorType == 3) {
    const std::size_t entries = out.paletteBytes / 3;
    for (std::size_t y = 0; y < h.height; ++y) {
      const std::uint8_t* row = out.rows.data() + y * (out.rowBytes + 1) + 1;
      // Comparing the largest index in the row covers all of them: with 16 entries, 15 passes and
      // 16 fails. The row is not empty, as the header rejects a width of 0.
      if (*std::max_element(row, row + out.rowBytes) >= entries) {
        Fail("row " + std::to_string(y) + " uses a colour that is not in the palette.");
      }
    }
  }
}

PngDecoder::PngDecoder() : state_(new State) {}
PngDecoder::~PngDecoder() { delete state_; }

void PngDecoder::Load(std::span<const std::uint8_t> file, PngChecksums checksums) {
  // The first load goes to image 0, and later ones to whichever image is not current.
  const int target = state_->current == 0 ? 1 : 0;
  DecodedImage& out = state_->images[target];
  state_->ReadChunks(file, checksums, out);
  state_->Inflate(checksums, out);
  state_->Unfilter(out);
  // Must stay last: a throw from any step above then leaves current pointing at the old image.
  state_->current = target;
}

bool PngDecoder::Empty() const { return state_->current < 0; }

// The cast keeps the value, since ParsePngHeader rejects dimensions above 0x7fffffff; the same
// holds for Height().
int PngDecoder::Width() const {
  const DecodedImage* image = state_->Current();
  return image ? static_cast<int>(image->header.width) : 0;
}

int PngDecoder::Height() const {
  const DecodedImage* image = state_->Current();
  return image ? static_cast<int>(image->header.height) : 0;
}

int PngDecoder::ColorType() const {
  const DecodedImage* image = state_->Current();
  return image ? image->header.colorType : 0;
}

int PngDecoder::Channels() const {
  const DecodedImage* image = state_->Current();
  return image ? image->header.channels : 0;
}

// Does not check y, which must lie between 0 and Height() - 1. The final + 1 steps over the row's
// filter-type byte.
std::span<const std::uint8_t> PngDecoder::Row(int y) const {
  const DecodedImage& image = state_->images[std::max(state_->current, 0)];
  return {image.rows.data() + static_cast<std::size_t>(y) * (image.rowBytes + 1) + 1,
          image.rowBytes};
}

// Also filled for an RGB or RGBA file that carries a PLTE chunk, so a non-empty result does not by
// itself mean that the samples are indices.
std::span<const std::uint8_t> PngDecoder::Palette() const {
  const DecodedImage* image = state_->Current();
  if (!image) return {};
  return {image->palette.data(), image->paletteBytes};
}

// Can be shorter than the palette has entries; PNG treats the entries beyond it as opaque.
std::span<const std::uint8_t> PngDecoder::PaletteAlpha() const {
  const DecodedImage* image = state_->Current();
  if (!image) return {};
  return {image->paletteAlpha.data(), image->paletteAlphaCount};
}

}  // namespace dotwander
