#include "SpriteSet.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "Gait.h"
#include "LadybugPainter.h"
#include "SmallVariant.h"
#include "pngwrite/PngWriter.h"

namespace dotwander::spritegen {
namespace {

constexpr double kDegreesPerDirection = 24.0;

// A short authoring packet. The document id follows the picture, so
// frames that repeat a pose carry the same bytes.
std::string XmpPacket(const RgbaImage& image) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, image.bytes.data(), static_cast<uInt>(image.bytes.size()));
  char id[16];
  std::snprintf(id, sizeof id, "%08lx", static_cast<unsigned long>(crc));
  return std::string(
             "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
             "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
             "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\""
             " xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\""
             " xmp:CreatorTool=\"Dotwander spritegen\" xmpMM:DocumentID=\"dotwander:") +
         id + "\"/></rdf:RDF></x:xmpmeta>";
}

void Put(pngwrite::Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

double FacingDegrees(int direction) {
  const double degrees = kDegreesPerDirection * direction;
  return degrees >= 360.0 ? degrees - 360.0 : degrees;
}

RgbaImage PaintBigFrame(int direction, int frame, int density) {
  Placement placement;
  placement.facingDegrees = FacingDegrees(direction);
  if (density != 1) {
    placement.width *= density;
    placement.height *= density;
    placement.centreX *= density;
    placement.centreY *= density;
    placement.scale *= density;
    placement.density = density;
  }
  return Quantize(PaintLadybug(placement, PoseFor(PoseOfFrame(frame))));
}

RgbaImage PaintOverlay(std::uint8_t alpha) {
  RgbaImage overlay(kBigSize, kBigSize);
  for (std::size_t i = 3; i < overlay.bytes.size(); i += 4) overlay.bytes[i] = alpha;
  return overlay;
}

RgbaImage ReplicatePixels(const RgbaImage& image, int factor) {
  RgbaImage out(image.width * factor, image.height * factor);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x)
      std::copy_n(image.At(x / factor, y / factor), 4, out.At(x, y));
  }
  return out;
}

std::vector<std::uint8_t> EncodeSpritePng(const RgbaImage& image, PngPurpose purpose) {
  pngwrite::Image png;
  png.width = image.width;
  png.height = image.height;
  png.colorType = 6;
  png.samples = image.bytes;
  png.filters = {pngwrite::kBestFilter};
  png.compressionLevel = Z_BEST_COMPRESSION;
  if (purpose == PngPurpose::Frame) {
    // 99 ladybugs redraw about 2,700 times a second and each redraw decodes
    // its frame afresh; Huffman decoding made up half the program's CPU
    // time. Unfiltered rows in stored deflate blocks: inflating is a copy.
    png.filters = {0};
    png.compressionLevel = Z_NO_COMPRESSION;
  }
  if (purpose == PngPurpose::Overlay) png.filters = {0, 1, 2, 3, 4};  // row y gets type y mod 5

  pngwrite::Bytes software;
  Put(software, "Software");
  software.push_back(0);
  Put(software, "Dotwander spritegen");
  pngwrite::Bytes xmp;
  Put(xmp, "XML:com.adobe.xmp");
  // keyword end, not compressed, method 0, no language tag, no translated keyword
  xmp.insert(xmp.end(), {0, 0, 0, 0, 0});
  Put(xmp, XmpPacket(image));
  png.extraChunks = {pngwrite::Chunk("tEXt", software), pngwrite::Chunk("iTXt", xmp)};
  return pngwrite::EncodePng(png);
}

std::map<std::string, NamedPicture> BuildSpriteSet() {
  std::map<std::string, NamedPicture> set;
  auto add = [&set](const std::string& name, RgbaImage picture, PngPurpose purpose) {
    std::vector<std::uint8_t> png = EncodeSpritePng(picture, purpose);
    set[name] = {std::move(picture), std::move(png)};
  };
  for (int direction = 1; direction <= kDirections; ++direction) {
    std::map<int, RgbaImage> bigByPose;
    for (int frame = 1; frame <= kFramesPerCycle; ++frame) {
      const int pose = PoseOfFrame(frame);
      if (!bigByPose.count(pose)) bigByPose[pose] = PaintBigFrame(direction, frame);
      const RgbaImage& big = bigByPose[pose];
      const std::string name = std::to_string(direction) + "_" + std::to_string(frame);
      add(name, big, PngPurpose::Frame);
      add(name + "SML", MakeSmallFrame(big), PngPurpose::Frame);
    }
  }
  // The overlays are where every filter type surely occurs: each ladybug
  // with a shade decodes one of them.
  add("BLACK1", PaintOverlay(26), PngPurpose::Overlay);
  add("BLACK2", PaintOverlay(51), PngPurpose::Overlay);
  return set;
}

}  // namespace dotwander::spritegen
