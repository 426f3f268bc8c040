// The IHDR chunk: what it may say, and which of that this reader decodes.
#pragma once

#include <cstdint>
#include <span>

namespace dotwander {

struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int colorType = 0;
  int channels = 0;  // samples per pixel
};

// Reads and checks the 13 bytes of IHDR. Throws PngError for a header that
// breaks the format and for one this reader does not decode (16-bit or
// sub-byte samples, interlacing, images too large to hold).
PngHeader ParsePngHeader(std::span<const std::uint8_t> data);

}  // namespace dotwander
