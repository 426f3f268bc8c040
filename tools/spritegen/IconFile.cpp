#include "IconFile.h"

#include "Gait.h"
#include "LadybugPainter.h"

namespace dotwander::spritegen {
namespace {

constexpr double kHeadToLowerRight = 45.0;

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

// BITMAPINFOHEADER, then the colour rows bottom-up in blue, green, red,
// alpha, then the 1-bit mask (set where fully transparent), rows padded to
// 32 bits. The header's height counts both planes.
std::vector<std::uint8_t> EncodeDib(const RgbaImage& image) {
  std::vector<std::uint8_t> out;
  const int maskStride = ((image.width + 31) / 32) * 4;
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(image.width));
  Put32(out, static_cast<std::uint32_t>(2 * image.height));
  Put16(out, 1);   // planes
  Put16(out, 32);  // bits per pixel
  Put32(out, 0);   // BI_RGB
  Put32(out, static_cast<std::uint32_t>(image.height * (4 * image.width + maskStride)));
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution, palette
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.At(x, y);
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  for (int y = image.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(maskStride), 0);
    for (int x = 0; x < image.width; ++x) {
      if (image.At(x, y)[3] == 0) row[static_cast<std::size_t>(x / 8)] |= 0x80 >> (x % 8);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

RgbaImage PaintIcon(int size) {
  // Seen at 45 degrees the standing bug spans about 34 units across; the
  // scale fills the square with a little room for the shadow. A tiny icon
  // zooms in further (the leg tips may touch the border), keeps its legs a
  // pixel wide and its spots big, or it turns into a red blur.
  const bool tiny = size <= 16;
  Placement placement;
  placement.width = placement.height = size;
  placement.scale = size / (tiny ? 28.0 : 34.0);
  placement.centreX = placement.centreY = size * (tiny ? 0.46 : 0.47);
  placement.facingDegrees = kHeadToLowerRight;
  placement.minStrokePixels = tiny ? 0.9 : 0.0;
  placement.spotScale = tiny ? 1.35 : 1.0;
  placement.drawSeam = !tiny;
  return Quantize(PaintLadybug(placement, PoseFor(1)));
}

std::vector<std::uint8_t> EncodeIco(const std::vector<RgbaImage>& images) {
  std::vector<std::vector<std::uint8_t>> dibs;
  for (const RgbaImage& image : images) dibs.push_back(EncodeDib(image));
  std::vector<std::uint8_t> out;
  Put16(out, 0);  // reserved
  Put16(out, 1);  // icon
  Put16(out, static_cast<unsigned>(images.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    out.push_back(static_cast<std::uint8_t>(images[i].width));
    out.push_back(static_cast<std::uint8_t>(images[i].height));
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);   // planes
    Put16(out, 32);  // bits per pixel
    Put32(out, static_cast<std::uint32_t>(dibs[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(dibs[i].size());
  }
  for (const auto& dib : dibs) out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

}  // namespace dotwander::spritegen
