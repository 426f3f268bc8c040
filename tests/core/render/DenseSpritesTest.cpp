// The sprite set at 2x and 3x: which density a monitor's scale takes,
// every frame and shade of the set composed from the sheets at their
// density's size, shade overlays as exact blocks of the 1x ones, kept
// images shared by frames that repeat a pose, and sheets that are broken.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Error.h"
#include "core/render/SpritePicture.h"
#include "pngwrite/PngWriter.h"
#include "render/DenseSpriteSheet.h"
#include "render/FrameCompositor.h"
#include "render/FrameCompositorPixels.h"
#include "render/SpriteDensity.h"
#include "render/SpriteSet.h"

namespace dotwander {
namespace {

using spritetest::FrameName;
using spritetest::LoadSprite;
using spritetest::Picture;

// A scale between two densities takes the higher one, so 1.25 gives 2 and 2.25 gives 3. Scales
// above 3 stay at 3, the largest density. Zero, negative and NaN scales must give 1 rather than
// fail.
TEST(SpriteDensity, TakesTheSmallestDensityAtOrAboveTheMonitorScale) {
  const struct {
    double scale;
    int density;
  } cases[] = {{1.0, 1},  {1.25, 2},
               {1.5, 2},  {1.75, 2},
               {2.0, 2},  {2.25, 3},
               {2.5, 3},  {3.0, 3},
               {3.5, 3},  {4.0, 3},
               {0.5, 1},  {0.0, 1},
               {-2.0, 1}, {std::numeric_limits<double>::quiet_NaN(), 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(SpriteDensityFor(c.scale), c.density) << "scale " << c.scale;
  }
}

// Both sheets are built on the first call, whichever density it asks for, and live until the
// program ends, so tests may hold references and pointers into them. Any density other than 2
// gives the 3x sheet, so callers pass only 2 or 3.
const DenseSpriteSheet& Sheet(int density) {
  static const DenseSpriteSheet twice(FindSprite(DenseSpriteSheet::SheetName(2)));
  static const DenseSpriteSheet thrice(FindSprite(DenseSpriteSheet::SheetName(3)));
  return density == 2 ? twice : thrice;
}

TEST(DenseSprites, EveryFrameComesAtItsDensitysSizeMarkedWithIt) {
  FrameCompositor compositor;
  const ShadeOverlay none;
  ShadeOverlay black2;
  black2.Load("black2");
  for (const int density : {2, 3}) {
    for (int direction = 1; direction <= spritetest::kDirections; ++direction) {
      for (int frame = 1; frame <= spritetest::kFrames; ++frame) {
        for (const bool small : {false, true}) {
          const std::string name = FrameName(direction, frame, small);
          SCOPED_TRACE(name + " at " + std::to_string(density));
          // Big frames come out at 80 or 120 pixels a side, small ones at 70 or 105.
          const int side = (small ? 35 : 40) * density;
          // Odd frames go under the shade and even ones without it, which takes both paths through
          // Compose without doubling the number of compositions.
          const FrameImageView image = compositor.Compose(name, frame % 2 ? black2 : none, density);
          ASSERT_EQ(image.width, side);
          ASSERT_EQ(image.height, side);
          ASSERT_EQ(image.density, density);
        }
      }
    }
    // The inner catch checks the message and then rethrows. Without the rethrow EXPECT_THROW would
    // see no exception and fail.
    EXPECT_THROW(
        try { compositor.Compose("16_1", none, density); } catch (const PngError& e) {
          EXPECT_STREQ(e.what(), kSpriteNotFoundMessage);
          throw;
        },
        PngError);
  }
}

TEST(DenseSprites, ShadeOverlaysAreTheOneTimesPixelsAsExactBlocks) {
  for (const int density : {2, 3}) {
    for (const char* name : {"BLACK1", "BLACK2"}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(density));
      const Picture single = LoadSprite(name);
      const SheetPicture* dense = Sheet(density).Find(name);
      ASSERT_NE(dense, nullptr);
      // The sizes must match before the loops run, because x / density and y / density index the
      // 1x picture and a larger dense picture would read past its end.
      ASSERT_EQ(dense->width, single.width * density);
      ASSERT_EQ(dense->height, single.height * density);
      for (int y = 0; y < dense->height; ++y) {
        for (int x = 0; x < dense->width; ++x) {
          // Integer division maps each block back to one pixel: at density 3, dense columns 3, 4
          // and 5 all compare with 1x column 1. The four bytes go into vectors so that a failure
          // prints both pixels.
          const std::uint8_t* p = dense->Row(y) + 4 * x;
          ASSERT_EQ(std::vector<std::uint8_t>(p, p + 4),
                    std::vector<std::uint8_t>(single.At(x / density, y / density),
                                              single.At(x / density, y / density) + 4))
              << "at " << x << "," << y;
        }
      }
    }
  }
}

// A dense frame under its dense shade is the same arithmetic as at 1x over
// every pixel, a small frame's included.
TEST(DenseSprites, ComposesEachPixelUnderTheShadeAsAtOneTimes) {
  FrameCompositor compositor;
  ShadeOverlay black1;
  black1.Load("black1");
  for (const char* name : {"4_3", "4_3SML"}) {
    SCOPED_TRACE(name);
    const SheetPicture& frame = *Sheet(2).Find(name);
    const SheetPicture& shade = *Sheet(2).Find("BLACK1");
    const FrameImageView image = compositor.Compose(name, black1, 2);
    for (int y = 0; y < frame.height; ++y) {
      std::vector<std::uint8_t> expected(4 * static_cast<std::size_t>(frame.width));
      // The expected row comes from the per-pixel routine fed straight from the sheet. Frame and
      // shade both start at their top left corner.
      ComposeRowByPixel(frame.Row(y), shade.Row(y), frame.width, frame.width, expected.data());
      // Composed rows follow each other without padding, so row y of the 70 pixel wide small frame
      // starts at byte 280 * y.
      const std::uint8_t* row = image.pixels + 4 * static_cast<std::size_t>(frame.width) * y;
      ASSERT_EQ(std::vector<std::uint8_t>(row, row + expected.size()), expected) << "row " << y;
    }
  }
}

TEST(DenseSprites, FramesThatRepeatAPoseShareOneKeptImagePerDensity) {
  FrameCompositor compositor;
  const ShadeOverlay none;
  // Frame 6 repeats frame 1's pose; frame 9 has a pose of its own.
  for (const char* name : {"2_1", "2_6", "2_1"}) compositor.Compose(name, none, 2);
  // Three calls leave one 80 x 80 image of 25600 bytes: 2_6 finds the image of 2_1, and the second
  // 2_1 adds nothing.
  EXPECT_EQ(compositor.Kept().StoredBytes(2), 80u * 80 * 4);
  compositor.Compose("2_9", none, 2);
  compositor.Compose("2_1", none, 3);
  // Only 2_9 added to the 2x total. The 3x image of 2_1 counts under its own density, although the
  // pose is already kept at 2x.
  EXPECT_EQ(compositor.Kept().StoredBytes(2), 2u * 80 * 80 * 4);
  EXPECT_EQ(compositor.Kept().StoredBytes(3), 120u * 120 * 4);
  EXPECT_EQ(compositor.Kept().StoredBytes(1), 0u);
}

TEST(DenseSprites, AShadeFromOutsideTheSetHasNoDensePicture) {
  FrameCompositor compositor;
  ShadeOverlay own;
  // These are the set's own black1 bytes, so it is loading through LoadPng instead of by name that
  // leaves the overlay without a dense picture, not its pixels. At 1x it still composes.
  own.LoadPng(FindSprite("black1"));
  EXPECT_THROW(compositor.Compose("1_1", own, 2), PngError);
  EXPECT_EQ(compositor.Compose("1_1", own, 1).width, 40);
}

// Builds a 4 x 4 PNG with every sample 9. Colour type 6 is RGBA and 2 is RGB. An empty index
// leaves the text chunk out altogether, while "\n" writes a chunk holding one blank line.
pngwrite::Bytes SheetPng(const std::string& index, int colorType = 6) {
  pngwrite::Image image;
  image.width = 4;
  image.height = 4;
  image.colorType = colorType;
  image.samples.assign(4 * 4 * static_cast<std::size_t>(pngwrite::SamplesPerPixel(colorType)), 9);
  if (!index.empty()) {
    // A tEXt chunk is a keyword, a zero byte and the text. The zero is added as a char because
    // appending the literal "\0" would add nothing.
    const std::string text = std::string("Sprite frames") + '\0' + index;
    image.extraChunks = {pngwrite::Chunk("tEXt", pngwrite::Bytes(text.begin(), text.end()))};
  }
  return pngwrite::EncodePng(image);
}

TEST(DenseSpriteSheet, FindsItsPicturesAndRefusesABrokenSheetClearly) {
  // An index line is a name followed by x, y, width and height in pixels.
  const DenseSpriteSheet sheet(SheetPng("A 0 0 4 2\nB 1 2 3 2\n"));
  ASSERT_NE(sheet.Find("B"), nullptr);
  EXPECT_EQ(sheet.Find("B")->width, 3);
  // Row 1 of B is sheet row 3, and B starts one pixel in. Each sheet row takes 17 bytes, 16 of
  // pixels and the PNG filter byte, so the distance is 3 * 17 + 4 = 55. Both pictures therefore
  // point into one shared buffer.
  EXPECT_EQ(sheet.Find("B")->Row(1) - sheet.Find("A")->Row(0), 3 * (4 * 4 + 1) + 4);
  EXPECT_EQ(sheet.Find("C"), nullptr);

  // Each sheet has a single fault, so its message can come from one check only. In "A 1 0 4 4" the
  // right edge is 1 + 4 = 5 on a sheet 4 wide, and a width of zero also counts as outside.
  const struct {
    pngwrite::Bytes file;
    const char* message;
  } broken[] = {
      {SheetPng(""), "Invalid sprite sheet: it has no index of its pictures."},
      {SheetPng("A 0 0 4 4\n", 2),
       "Invalid sprite sheet: its pixels are not red, green, blue and alpha."},
      {SheetPng("A 1 0 4 4\n"), "Invalid sprite sheet: picture A lies outside the sheet."},
      {SheetPng("A 0 0 0 4\n"), "Invalid sprite sheet: picture A lies outside the sheet."},
      {SheetPng("A 0 0 4\n"), "Invalid sprite sheet: index line A is cut short."},
      {SheetPng("A 0 0 4 x\n"), "Invalid sprite sheet: index line A has a number that is not one."},
      {SheetPng("A 0 0 4 4 5\n"), "Invalid sprite sheet: index line A goes on after its numbers."},
      {SheetPng("A 0 0 1 1\nA 1 1 1 1\n"), "Invalid sprite sheet: picture A is named twice."},
      {SheetPng("\n"), "Invalid sprite sheet: an index line has no name."},
  };
  for (const auto& [file, message] : broken) {
    try {
      DenseSpriteSheet refused(file);
      // Reached only if the constructor did not throw. It records a failure without ending the
      // test, so the remaining sheets are still tried.
      ADD_FAILURE() << "accepted, expected: " << message;
    } catch (const PngError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}

}  // namespace
}  // namespace dotwander
