/*
 * Packs the frames and overlays into one column of pictures and encodes it with a text index.
 * BuildSpriteSheet paints each pose and hands every name to SheetBuilder, which stores equal
 * pictures once but remembers all names. Lay runs after the last Add, because the sheet's height
 * depends on the distinct pictures collected. EncodeSheetPng then writes the resulting places
 * beside the pixels.
 */
#include "SpriteSheet.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <string_view>

#include "Gait.h"
#include "SmallVariant.h"
#include "SpriteSet.h"
#include "pngwrite/PngWriter.h"

namespace dotwander::spritegen {
namespace {

pngwrite::Bytes TextChunkData(std::string_view keyword, std::string_view text) {
  pngwrite::Bytes data(keyword.begin(), keyword.end());
  data.push_back(0);
  data.insert(data.end(), text.begin(), text.end());
  return data;
}

// Collects the distinct pictures in the order they first come.
class SheetBuilder {
 public:
  void Add(const std::string& name, const RgbaImage& picture) {
    // The would-be index is the size before the push below, so it matches the new picture's
    // position. Only the bytes form the key, not the dimensions; that suffices while pictures are
    // square, since the byte count then fixes the side.
    const auto [found, added] = indexByContent_.try_emplace(picture.bytes, pictures_.size());
    if (added) pictures_.push_back(picture);
    names_.push_back({name, found->second});
  }

  // `sheetWidth` must be at least the widest picture's width, or a copied row would run into the
  // next one. Narrower pictures sit at the left, and the rest of their rows stays transparent
  // black from the sheet's zero fill.
  SpriteSheet Lay(int sheetWidth) const {
    SpriteSheet out;
    std::vector<int> tops;
    int height = 0;
    for (const RgbaImage& picture : pictures_) {
      // Heights of 80, 70 and 80 give tops 0, 80 and 150.
      tops.push_back(height);
      height += picture.height;
    }
    out.sheet = RgbaImage(sheetWidth, height);
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
      const RgbaImage& picture = pictures_[i];
      for (int y = 0; y < picture.height; ++y) {
        std::copy_n(picture.At(0, y), 4 * picture.width, out.sheet.At(0, tops[i] + y));
      }
    }
    // Places follow the order of the Add calls, and names that share a picture get the same
    // rectangle.
    for (const auto& [name, index] : names_) {
      const RgbaImage& picture = pictures_[index];
      out.places.push_back({name, 0, tops[index], picture.width, picture.height});
    }
    return out;
  }

 private:
  std::vector<RgbaImage> pictures_;
  std::map<std::vector<std::uint8_t>, std::size_t> indexByContent_;
  std::vector<std::pair<std::string, std::size_t>> names_;
};

}  // namespace

std::string SheetName(int density) { return "SHEET" + std::to_string(density) + "X"; }

SpriteSheet BuildSpriteSheet(int density) {
  SheetBuilder builder;
  for (int direction = 1; direction <= kDirections; ++direction) {
    // Spares painting a repeated pose again. It starts empty for each direction, because the same
    // pose looks different at another angle.
    std::map<int, std::pair<RgbaImage, RgbaImage>> bigAndSmallByPose;
    for (int frame = 1; frame <= kFramesPerCycle; ++frame) {
      const int pose = PoseOfFrame(frame);
      if (!bigAndSmallByPose.count(pose)) {
        RgbaImage big = PaintBigFrame(direction, frame, density);
        RgbaImage small = MakeSmallFrame(big);
        bigAndSmallByPose[pose] = {std::move(big), std::move(small)};
      }
      // These refer into the map, which is safe to read here because it does not change before the
      // two calls below have copied what they need.
      const auto& [big, small] = bigAndSmallByPose[pose];
      const std::string name = std::to_string(direction) + "_" + std::to_string(frame);
      builder.Add(name, big);
      builder.Add(name + "SML", small);
    }
  }
  builder.Add("BLACK1", ReplicatePixels(PaintOverlay(26), density));
  builder.Add("BLACK2", ReplicatePixels(PaintOverlay(51), density));
  // Big frames and overlays fill this width exactly; at density 2 it is 80, and the 70-pixel small
  // frames leave 10 columns clear.
  return builder.Lay(kBigSize * density);
}

std::vector<std::uint8_t> EncodeSheetPng(const SpriteSheet& sheet) {
  std::string index;
  for (const SheetPlace& place : sheet.places) {
    // At density 2 the index begins with "1_1 0 0 80 80". The format relies on names without
    // spaces, as those built above are.
    index += place.name + " " + std::to_string(place.left) + " " + std::to_string(place.top) + " " +
             std::to_string(place.width) + " " + std::to_string(place.height) + "\n";
  }
  pngwrite::Image png;
  png.width = sheet.sheet.width;
  png.height = sheet.sheet.height;
  png.colorType = 6;
  png.samples = sheet.sheet.bytes;
  // Unfiltered rows: the usual smallest-sum heuristic made the 2x sheet a
  // tenth larger; the pictures are mostly runs of clear pixels.
  png.filters = {0};
  png.compressionLevel = Z_BEST_COMPRESSION;
  png.extraChunks = {pngwrite::Chunk("tEXt", TextChunkData("Software", "Dotwander spritegen")),
                     pngwrite::Chunk("tEXt", TextChunkData(kSheetIndexKeyword, index))};
  return pngwrite::EncodePng(png);
}

}  // namespace dotwander::spritegen
