// Composing a frame under its shade: premultiplied pixels, the vector path
// against the pixel-by-pixel one, every colour type, and failed loads.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "Error.h"
#include "core/png/PngTestSupport.h"
#include "png/PngDecoder.h"
#include "render/ComposedFrameCache.h"
#include "render/FrameCompositor.h"
#include "render/FrameCompositorPixels.h"
#include "render/SpriteSet.h"

namespace dotwander {
namespace {

using pngwrite::Bytes;

Bytes UniformPng(int width, int height, std::initializer_list<std::uint8_t> pixel,
                 int colorType = 6) {
  pngwrite::Image image;
  image.width = width;
  image.height = height;
  image.colorType = colorType;
  for (int i = 0; i < width * height; ++i) image.samples.insert(image.samples.end(), pixel);
  image.filters = {pngwrite::kBestFilter};
  return pngwrite::EncodePng(image);
}

// The overlays as the sprite set has them: 40 x 40, black, one alpha.
ShadeOverlay BlackShade(std::uint8_t alpha) {
  ShadeOverlay shade;
  shade.LoadPng(UniformPng(40, 40, {0, 0, 0, alpha}));
  return shade;
}

enum class Shade { None, Black1, Black2 };

const ShadeOverlay& ShadeFor(Shade which) {
  static const ShadeOverlay none;
  static const ShadeOverlay black1 = BlackShade(26);
  static const ShadeOverlay black2 = BlackShade(51);
  return which == Shade::None ? none : which == Shade::Black1 ? black1 : black2;
}

Bytes Pixels(const FrameImageView& view) {
  return Bytes(view.pixels, view.pixels + std::size_t{4} * view.width * view.height);
}

class Composition : public testing::Test {
 protected:
  FrameCompositor compositor;
};

struct ArithmeticCase {
  const char* what;
  Shade shade;
  std::uint8_t red, green, blue, alpha;
  std::uint8_t expectedBlue, expectedGreen, expectedRed;
};

const ArithmeticCase kArithmeticCases[] = {
    {"alpha 0 is four zero bytes", Shade::None, 255, 200, 100, 0, 0, 0, 0},
    {"alpha 0 is four zero bytes under a shade", Shade::Black2, 255, 77, 1, 0, 0, 0, 0},
    {"alpha 255 keeps the colour exactly", Shade::None, 123, 45, 6, 255, 6, 45, 123},
    {"alpha 128 over 255 gives 128", Shade::None, 255, 255, 255, 128, 128, 128, 128},
    {"alpha 1 over 254 gives 0", Shade::None, 254, 254, 254, 1, 0, 0, 0},
    {"alpha 200 over 100 gives 78", Shade::None, 100, 100, 100, 200, 78, 78, 78},
    {"opaque white under BLACK1 gives 229", Shade::Black1, 255, 255, 255, 255, 229, 229, 229},
    {"opaque white under BLACK2 gives 204", Shade::Black2, 255, 255, 255, 255, 204, 204, 204},
    {"opaque black stays black under BLACK1", Shade::Black1, 0, 0, 0, 255, 0, 0, 0},
    {"opaque black stays black under BLACK2", Shade::Black2, 0, 0, 0, 255, 0, 0, 0},
    {"BLACK1 keeps 0 to 9 and lowers 10", Shade::Black1, 9, 10, 0, 255, 0, 9, 9},
    {"BLACK2 keeps 0 to 4 and lowers 5", Shade::Black2, 4, 5, 0, 255, 0, 4, 4},
    {"shade before premultiplying: 200 at 128 gives 89", Shade::Black1, 200, 200, 200, 128, 89, 89,
     89},
    {"the colour bytes come out blue, green, red", Shade::Black1, 255, 128, 0, 255, 0, 115, 229},
};

TEST_F(Composition, ShadesThenPremultipliesEachPixelAsStated) {
  for (const ArithmeticCase& c : kArithmeticCases) {
    // Wide enough for the vector path and a tail, and 1 pixel for the plain one.
    for (int width : {1, 7}) {
      SCOPED_TRACE(std::string(c.what) + ", width " + std::to_string(width));
      const FrameImageView view = compositor.ComposePng(
          UniformPng(width, 2, {c.red, c.green, c.blue, c.alpha}), ShadeFor(c.shade));
      ASSERT_EQ(view.width, width);
      ASSERT_EQ(view.height, 2);
      for (int i = 0; i < width * 2; ++i) {
        const std::uint8_t* p = view.pixels + 4 * i;
        EXPECT_EQ(p[0], c.expectedBlue);
        EXPECT_EQ(p[1], c.expectedGreen);
        EXPECT_EQ(p[2], c.expectedRed);
        EXPECT_EQ(p[3], c.alpha);
      }
    }
  }
}

// The vector path against the pixel-by-pixel statement for every colour
// value under every alpha, with shades of every kind and rows of every
// length up to a sprite's width.
TEST_F(Composition, RowsComeOutTheSameWhicheverPathComposesThem) {
  Bytes frame(4 * 256 * 256);
  for (int i = 0; i < 256 * 256; ++i) {
    frame[4 * i + 0] = static_cast<std::uint8_t>(i);
    frame[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
    frame[4 * i + 2] = static_cast<std::uint8_t>(i * 7);
    frame[4 * i + 3] = static_cast<std::uint8_t>(i >> 8);
  }
  std::mt19937 random(2);
  for (int shadeAlpha : {0, 1, 26, 51, 128, 254, 255, -1}) {
    Bytes shade(frame.size());
    for (std::size_t i = 0; i < shade.size(); ++i) {
      const bool alphaByte = i % 4 == 3;
      shade[i] = static_cast<std::uint8_t>(alphaByte && shadeAlpha >= 0 ? shadeAlpha : random());
    }
    Bytes vector(frame.size());
    Bytes plain(frame.size());
    ComposeRow(frame.data(), shade.data(), 256 * 200, 256 * 256, vector.data());
    ComposeRowByPixel(frame.data(), shade.data(), 256 * 200, 256 * 256, plain.data());
    ASSERT_EQ(vector, plain) << "shade alpha " << shadeAlpha;
  }
  for (int width = 1; width <= 41; ++width) {
    for (int shaded = 0; shaded <= width; ++shaded) {
      Bytes vector(4 * width, 0xee);
      Bytes plain(4 * width, 0xee);
      ComposeRow(frame.data() + 4000, frame.data() + 999, shaded, width, vector.data());
      ComposeRowByPixel(frame.data() + 4000, frame.data() + 999, shaded, width, plain.data());
      ASSERT_EQ(vector, plain) << "width " << width << ", shaded " << shaded;
    }
  }
  // Groups of four pixels with every pattern of transparent and visible
  // pixels, at every offset, since wholly transparent groups take a shortcut.
  Bytes patterned(4 * 16 * 4 + 12);
  for (std::size_t i = 0; i < patterned.size(); ++i) {
    const std::size_t pixel = i / 4;
    const bool visible = ((pixel / 4) >> (pixel % 4)) & 1;
    patterned[i] = i % 4 == 3 ? (visible ? 200 : 0) : static_cast<std::uint8_t>(random());
  }
  for (int offset = 0; offset < 4; ++offset) {
    const int width = 64 - offset;
    Bytes vector(4 * width);
    Bytes plain(4 * width);
    ComposeRow(patterned.data() + 4 * offset, frame.data(), width / 2, width, vector.data());
    ComposeRowByPixel(patterned.data() + 4 * offset, frame.data(), width / 2, width, plain.data());
    ASSERT_EQ(vector, plain) << "offset " << offset;
  }
}

// The shade's top-left corner lies on the frame's; exactly the pixels in
// both images are shaded, whichever is larger.
TEST_F(Composition, ShadesExactlyThePixelsCoveredByTheShade) {
  struct Geometry {
    int frameWidth, frameHeight, shadeWidth, shadeHeight;
  };
  for (const Geometry g : {Geometry{35, 35, 40, 40}, Geometry{40, 40, 40, 40},
                           Geometry{40, 40, 9, 5}, Geometry{6, 3, 2, 40}}) {
    SCOPED_TRACE(std::to_string(g.frameWidth) + " x " + std::to_string(g.frameHeight) + " under " +
                 std::to_string(g.shadeWidth) + " x " + std::to_string(g.shadeHeight));
    ShadeOverlay shade;
    shade.LoadPng(UniformPng(g.shadeWidth, g.shadeHeight, {0, 0, 0, 51}));
    const FrameImageView view =
        compositor.ComposePng(UniformPng(g.frameWidth, g.frameHeight, {255, 255, 255, 255}), shade);
    ASSERT_EQ(view.width, g.frameWidth);
    ASSERT_EQ(view.height, g.frameHeight);
    for (int y = 0; y < g.frameHeight; ++y) {
      for (int x = 0; x < g.frameWidth; ++x) {
        const bool covered = x < g.shadeWidth && y < g.shadeHeight;
        ASSERT_EQ(view.pixels[4 * (y * g.frameWidth + x)], covered ? 204 : 255)
            << "pixel " << x << ", " << y;
      }
    }
  }
}

// Frames without an alpha channel are opaque (255 is this program's choice
// for the widened byte), a palette's tRNS included; grey fills all three
// colour bytes.
TEST_F(Composition, WidensEveryColourType) {
  struct TypeCase {
    const char* what;
    Bytes png;
    std::uint8_t expected[4];
  };
  pngwrite::Image palette;
  palette.width = 5;
  palette.colorType = 3;
  palette.palette = {10, 20, 30, 200, 150, 100};
  palette.paletteAlpha = {0, 128};
  palette.samples = {1, 1, 1, 1, 1};
  const TypeCase cases[] = {
      {"grey", UniformPng(5, 1, {90}, 0), {90, 90, 90, 255}},
      {"grey under alpha", UniformPng(5, 1, {90, 128}, 4), {45, 45, 45, 128}},
      {"RGB", UniformPng(5, 1, {200, 150, 100}, 2), {100, 150, 200, 255}},
      {"palette with tRNS", pngwrite::EncodePng(palette), {100, 150, 200, 255}},
  };
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const FrameImageView view = compositor.ComposePng(c.png, ShadeOverlay());
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(Bytes(view.pixels + 4 * x, view.pixels + 4 * x + 4),
                Bytes(c.expected, c.expected + 4));
    }
  }
}

// A failed load changes neither the frame in the compositor's decoder nor
// the image of the last composition; a failed shade load keeps the shade.
TEST_F(Composition, AFailedLoadKeepsTheFrameAndImageBefore) {
  const FrameImageView before =
      compositor.ComposePng(UniformPng(7, 3, {200, 100, 50, 128}), ShadeFor(Shade::Black1));
  const Bytes pixelsBefore = Pixels(before);
  Bytes damaged = UniformPng(40, 40, {1, 2, 3, 4});
  damaged[40] ^= 1;
  EXPECT_THROW(compositor.ComposePng(damaged, ShadeOverlay()), PngError);
  try {
    compositor.Compose("16_1", ShadeOverlay());
    ADD_FAILURE() << "composed";
  } catch (const PngError& e) {
    EXPECT_STREQ(e.what(), kSpriteNotFoundMessage);
  }
  EXPECT_EQ(compositor.Decoder().Width(), 7);
  EXPECT_EQ(compositor.Decoder().Height(), 3);
  EXPECT_EQ(Pixels(before), pixelsBefore);

  ShadeOverlay shade = BlackShade(51);
  EXPECT_THROW(shade.LoadPng(damaged), PngError);
  EXPECT_THROW(shade.Load("black3"), PngError);
  EXPECT_FALSE(shade.Empty());
  const FrameImageView after = compositor.ComposePng(UniformPng(4, 1, {255, 255, 255, 255}), shade);
  EXPECT_EQ(after.pixels[0], 204);
}

// Nothing of one composition survives into the next: the same frame and
// shade give the same image after a big, a small or a differently typed one.
TEST_F(Composition, DependsOnlyOnTheFrameAndTheShade) {
  std::mt19937 random(4);
  const Bytes small = pngwrite::EncodePng(pngtest::RandomImage(random, 35, 35, 6));
  const Bytes big = pngwrite::EncodePng(pngtest::RandomImage(random, 40, 40, 6));
  const Bytes grey = pngwrite::EncodePng(pngtest::RandomImage(random, 40, 40, 0));
  const Bytes expected = Pixels(compositor.ComposePng(small, ShadeFor(Shade::Black1)));
  for (const Bytes* other : {&big, &grey, &small}) {
    compositor.ComposePng(*other, ShadeFor(Shade::Black2));
    EXPECT_EQ(Pixels(compositor.ComposePng(small, ShadeFor(Shade::Black1))), expected);
  }
}

// Every frame of the sprite set under every shade: the frame's size, its
// own alpha, colour premultiplied; and the stored overlays are the black
// shades of alpha 26 and 51.
TEST_F(Composition, ComposesEverySpriteOfTheSet) {
  ShadeOverlay black1;
  black1.Load("black1");
  ShadeOverlay black2;
  black2.Load("black2");
  for (int direction = 1; direction <= 15; ++direction) {
    for (int frame = 1; frame <= 10; ++frame) {
      for (const char* suffix : {"", "sml"}) {
        const std::string name = std::to_string(direction) + "_" + std::to_string(frame) + suffix;
        SCOPED_TRACE(name);
        const int size = *suffix ? 35 : 40;
        const Bytes plain = Pixels(compositor.Compose(name, ShadeOverlay()));
        for (const auto& [stored, made] :
             {std::pair{&black1, Shade::Black1}, std::pair{&black2, Shade::Black2}}) {
          const Bytes shaded = Pixels(compositor.Compose(name, *stored));
          EXPECT_EQ(Pixels(compositor.Compose(name, ShadeFor(made))), shaded);
          const PngDecoder& png = compositor.Decoder();
          ASSERT_EQ(png.Width(), size);
          ASSERT_EQ(png.Height(), size);
          ASSERT_EQ(png.ColorType(), 6);
          for (int i = 0; i < size * size; ++i) {
            const std::uint8_t alpha = png.Row(i / size)[4 * (i % size) + 3];
            ASSERT_EQ(shaded[4 * i + 3], alpha);
            ASSERT_EQ(plain[4 * i + 3], alpha);
            for (int c = 0; c < 3; ++c) {
              ASSERT_LE(shaded[4 * i + c], plain[4 * i + c]);
              ASSERT_LE(plain[4 * i + c], alpha);
            }
          }
        }
      }
    }
  }
}

// Kept images must be the images composing afresh gives: a frame under one
// shade must never come back under another, whatever order the ladybugs ask
// in, whether the shade comes from the sprite set (kept) or not (composed
// afresh).
TEST_F(Composition, KeptFramesAreTheFramesComposedAfresh) {
  FrameCompositor uncached(0);
  ShadeOverlay black1;
  black1.Load("black1");
  ShadeOverlay black2;
  black2.Load("black2");
  const ShadeOverlay* shades[] = {&ShadeFor(Shade::None), &black1, &ShadeFor(Shade::Black1),
                                  &ShadeFor(Shade::Black2), &black2};
  for (int round = 0; round < 2; ++round) {
    for (const char* name : {"3_4", "3_4sml", "15_10", "3_4"}) {
      for (const ShadeOverlay* shade : shades) {
        SCOPED_TRACE(std::string(name) + ", round " + std::to_string(round));
        const Bytes kept = Pixels(compositor.Compose(name, *shade));
        ASSERT_EQ(kept, Pixels(uncached.Compose(name, *shade)));
      }
    }
  }
}

// A platform keeps what it makes of a lasting image under its index, so a
// lasting image must come back at the same place and index with the same
// pixels after any other composition, and an image composed afresh (no room
// left, or a shade from outside the sprite set) must never be called
// lasting.
TEST_F(Composition, LastingImagesStayWhereTheyAreUnchanged) {
  FrameCompositor uncached(0);
  ShadeOverlay black1;
  black1.Load("black1");
  struct Seen {
    const std::uint8_t* pixels;
    std::uint32_t index;
    Bytes bytes;
  };
  std::map<std::pair<std::string, const ShadeOverlay*>, Seen> seen;
  for (int round = 0; round < 2; ++round) {
    for (const char* name : {"3_4", "3_4sml", "15_10"}) {
      for (const ShadeOverlay* shade :
           {&ShadeFor(Shade::None), static_cast<const ShadeOverlay*>(&black1)}) {
        SCOPED_TRACE(std::string(name) + ", round " + std::to_string(round));
        const FrameImageView image = compositor.Compose(name, *shade);
        ASSERT_TRUE(image.lasting);
        const auto [entry, first] =
            seen.try_emplace({name, shade}, Seen{image.pixels, image.lastingIndex, Pixels(image)});
        EXPECT_EQ(image.pixels, entry->second.pixels);
        EXPECT_EQ(image.lastingIndex, entry->second.index);
        EXPECT_EQ(Pixels(image), entry->second.bytes);
        // Numbered densely in the order kept: a new frame takes the next.
        if (first) {
          EXPECT_EQ(image.lastingIndex, seen.size() - 1);
        }
        EXPECT_FALSE(uncached.Compose(name, *shade).lasting);
        EXPECT_FALSE(compositor.Compose(name, ShadeFor(Shade::Black2)).lasting);
      }
    }
  }
}

TEST(ComposedFrameCache, StopsKeepingAtItsLimitAndKeepsWhatItHolds) {
  const Bytes image(4 * 3 * 2, 7);  // 3 x 2 pixels: 24 bytes
  const std::uint8_t frames[3] = {};
  ComposedFrameCache cache(50);
  for (const std::uint8_t& frame : frames) cache.Store(&frame, nullptr, {3, 2, image.data()});
  EXPECT_EQ(cache.StoredBytes(), 48u);
  for (int i = 0; i < 2; ++i) {
    const std::optional<FrameImageView> kept = cache.Find(&frames[i], nullptr);
    ASSERT_TRUE(kept);
    EXPECT_EQ(Pixels(*kept), image);
  }
  EXPECT_FALSE(cache.Find(&frames[2], nullptr));
  EXPECT_FALSE(cache.Find(&frames[0], &frames[1]));
  // Each density has a limit of its own.
  const std::uint8_t denseFrame = 0;
  cache.Store(&denseFrame, nullptr, {3, 2, image.data(), 2});
  EXPECT_EQ(cache.StoredBytes(1), 48u);
  EXPECT_EQ(cache.StoredBytes(2), 24u);
  ASSERT_TRUE(cache.Find(&denseFrame, nullptr));
  EXPECT_EQ(cache.Find(&denseFrame, nullptr)->density, 2);
}

}  // namespace
}  // namespace dotwander
