// A strict, allocation-free-once-warm PNG reader for the sprite set's small
// images. It keeps its inflate state and buffers from one frame to the next,
// because a frame is decoded afresh on every walking tick of every ladybug.
#pragma once

#include <cstdint>
#include <span>

#include "png/PngChunks.h"

namespace dotwander {

class PngDecoder {
 public:
  PngDecoder();
  ~PngDecoder();
  PngDecoder(const PngDecoder&) = delete;
  PngDecoder& operator=(const PngDecoder&) = delete;

  // Decodes one whole PNG file. On any fault throws PngError with a clear
  // message and keeps the image decoded before. Reads 8-bit samples of
  // every colour type, without interlacing; checks every chunk's CRC and
  // the zlib checksum, skips unknown ancillary chunks and ignores whatever
  // follows IEND. With PngChecksums::Skip the CRCs and the zlib checksum
  // are not computed; everything else is checked as before.
  void Load(std::span<const std::uint8_t> file, PngChecksums checksums = PngChecksums::Verify);

  bool Empty() const;
  int Width() const;
  int Height() const;
  // The header's colour type: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA.
  int ColorType() const;
  // Bytes per pixel of Row(): 1, 3, 1, 2 or 4 for the colour types above.
  int Channels() const;
  // The unfiltered samples of row y (0 = top), Width() * Channels() bytes;
  // valid until the next Load. Not for an empty decoder.
  std::span<const std::uint8_t> Row(int y) const;
  // For colour type 3: the palette as RGB triples and per-entry alpha.
  std::span<const std::uint8_t> Palette() const;
  std::span<const std::uint8_t> PaletteAlpha() const;

 private:
  struct State;
  State* state_;
};

}  // namespace dotwander
