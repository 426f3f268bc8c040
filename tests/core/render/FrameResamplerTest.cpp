// Frames at a monitor's fractional scale: the sizes, the area average on
// premultiplied pixels (opaque and transparent edges, no colour above its
// alpha, no dark fringe), the kept resampled frames, and 1x and whole
// scales exactly as composed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/render/SpritePicture.h"
#include "render/FrameCompositor.h"
#include "render/FrameResampler.h"
#include "render/SpriteDensity.h"

namespace dotwander {
namespace {

using spritetest::FrameName;

std::vector<std::uint8_t> Bytes(const FrameImageView& view) {
  return {view.pixels, view.pixels + std::size_t{4} * view.width * view.height};
}

// A width x height picture of density `density`: premultiplied `colour`
// (blue, green, red at full alpha) at `alpha` inside the rectangle
// [x0, x1) x [y0, y1), transparent elsewhere.
struct TestPicture {
  std::vector<std::uint8_t> pixels;
  FrameImageView view;
};
TestPicture Rectangle(int side, int density, int x0, int y0, int x1, int y1,
                      std::array<std::uint8_t, 3> colour, std::uint8_t alpha) {
  TestPicture picture;
  picture.pixels.assign(std::size_t{4} * side * side, 0);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      std::uint8_t* p = &picture.pixels[std::size_t{4} * (y * side + x)];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((colour[c] * alpha + 127) / 255);
      p[3] = alpha;
    }
  }
  picture.view = {side, side, picture.pixels.data(), density};
  return picture;
}

void ExpectPremultiplied(const FrameImageView& image) {
  for (int i = 0; i < image.width * image.height; ++i) {
    const std::uint8_t* p = image.pixels + std::size_t{4} * i;
    ASSERT_LE(p[0], p[3]) << "pixel " << i;
    ASSERT_LE(p[1], p[3]) << "pixel " << i;
    ASSERT_LE(p[2], p[3]) << "pixel " << i;
  }
}

TEST(FrameResampler, GivesTheLogicalSizeTimesTheScaleRounded) {
  const struct {
    int side;
    double scale;
    int resampled;
  } cases[] = {{40, 1.25, 50}, {40, 1.5, 60},  {40, 1.75, 70}, {35, 1.25, 44}, {35, 1.5, 53},
               {35, 1.75, 61}, {40, 2.5, 100}, {35, 2.5, 88},  {40, 1.1, 44},  {35, 2.25, 79}};
  FrameResampler resampler;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.side) + " at " + std::to_string(c.scale));
    const int density = SpriteDensityFor(c.scale);
    const TestPicture picture = Rectangle(c.side * density, density, 0, 0, c.side * density,
                                          c.side * density, {10, 20, 30}, 255);
    EXPECT_EQ(ResampledSize({c.side, c.side}, c.scale), (PixelSize{c.resampled, c.resampled}));
    const FrameImageView image = resampler.Resample(picture.view, c.scale);
    EXPECT_EQ(image.width, c.resampled);
    EXPECT_EQ(image.height, c.resampled);
    EXPECT_EQ(image.density, density);
    EXPECT_EQ(image.scale, c.scale);
    EXPECT_FALSE(image.lasting);
    EXPECT_DOUBLE_EQ(image.DevicePixelRatio(), c.scale);
    EXPECT_EQ(image.DesktopSize(), (PixelSize{c.side, c.side}));
    // Uniform and opaque: every pixel exactly the colour.
    for (int i = 0; i < image.width * image.height; ++i) {
      ASSERT_EQ(image.pixels[4 * i + 0], 10);
      ASSERT_EQ(image.pixels[4 * i + 1], 20);
      ASSERT_EQ(image.pixels[4 * i + 2], 30);
      ASSERT_EQ(image.pixels[4 * i + 3], 255);
    }
  }
}

TEST(FrameResampler, AWholeImageKeepsItsOwnDesktopSize) {
  const FrameImageView composed{80, 70, nullptr, 2};
  EXPECT_EQ(composed.DesktopSize(), (PixelSize{40, 35}));
  EXPECT_DOUBLE_EQ(composed.DevicePixelRatio(), 2.0);
  const FrameImageView resampled{53, 53, nullptr, 2, false, 0, 1.5};
  EXPECT_EQ(resampled.DesktopSize(), (PixelSize{35, 35}));
}

TEST(FrameResampler, AveragesEachPixelsExactFootprintAcrossOpaqueAndTransparentEdges) {
  // 80 x 80 at density 2: opaque orange from column 20 on, transparent
  // left of it. At 1.25 new pixel 12 covers old 19.2 to 20.8: 0.8 of an old
  // transparent pixel and 0.8 of an opaque one, so half covered.
  const TestPicture picture = Rectangle(80, 2, 20, 0, 80, 80, {40, 140, 240}, 255);
  FrameResampler resampler;
  const FrameImageView image = resampler.Resample(picture.view, 1.25);
  ASSERT_EQ(image.width, 50);
  ExpectPremultiplied(image);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.pixels + std::size_t{4} * (y * 50 + x);
      SCOPED_TRACE("at " + std::to_string(x) + "," + std::to_string(y));
      if (x < 12) {
        ASSERT_EQ(p[3], 0);
        ASSERT_EQ(p[0] | p[1] | p[2], 0);
      } else if (x == 12) {
        ASSERT_EQ(p[3], 128);
        // No dark fringe: the colour is orange at half alpha, not darker.
        ASSERT_EQ(p[0], 20);
        ASSERT_EQ(p[1], 70);
        ASSERT_EQ(p[2], 120);
      } else {
        ASSERT_EQ(p[3], 255);
        ASSERT_EQ(p[0], 40);
        ASSERT_EQ(p[1], 140);
        ASSERT_EQ(p[2], 240);
      }
    }
  }
}

TEST(FrameResampler, TranslucentEdgesKeepTheirColourAndCoverage) {
  // A translucent square in the middle of a transparent picture: every
  // edge pixel's colour is the square's colour at that pixel's alpha
  // (within rounding), and the alpha over the whole picture is what the
  // picture had, area for area.
  for (const double scale : {1.25, 1.5, 1.75, 2.5}) {
    SCOPED_TRACE(scale);
    const int density = SpriteDensityFor(scale);
    const int side = 35 * density;
    const TestPicture picture = Rectangle(side, density, 7 * density + 1, 9 * density - 1,
                                          28 * density - 1, 26 * density + 1, {200, 100, 50}, 180);
    FrameResampler resampler;
    const FrameImageView image = resampler.Resample(picture.view, scale);
    ExpectPremultiplied(image);
    double alphaIn = 0, alphaOut = 0;
    for (std::size_t i = 3; i < picture.pixels.size(); i += 4) alphaIn += picture.pixels[i];
    for (int i = 0; i < image.width * image.height; ++i) {
      const std::uint8_t* p = image.pixels + std::size_t{4} * i;
      alphaOut += p[3];
      const std::array<int, 3> colour{200, 100, 50};
      for (int c = 0; c < 3; ++c) {
        ASSERT_NEAR(p[c], colour[c] * p[3] / 255.0, 1.0) << "pixel " << i << " channel " << c;
      }
    }
    const double areaIn = static_cast<double>(side) * side;
    const double areaOut = static_cast<double>(image.width) * image.height;
    EXPECT_NEAR(alphaOut / areaOut, alphaIn / areaIn, 0.01 * alphaIn / areaIn);
  }
}

TEST(FrameResampler, EveryFrameOfTheSetStaysPremultipliedAndKeepsItsCoverage) {
  FrameCompositor compositor;
  ShadeOverlay black1;
  black1.Load("black1");
  for (const double scale : {1.25, 1.5, 1.75, 2.5}) {
    for (int direction = 1; direction <= spritetest::kDirections; direction += 2) {
      for (int frame = 1; frame <= spritetest::kFrames; frame += 3) {
        for (const bool small : {false, true}) {
          const std::string name = FrameName(direction, frame, small);
          SCOPED_TRACE(name + " at " + std::to_string(scale));
          const FrameImageView image = compositor.ComposeAtScale(name, black1, scale);
          const int side = small ? 35 : 40;
          ASSERT_EQ(image.width, static_cast<int>(std::floor(side * scale + 0.5)));
          ExpectPremultiplied(image);
          double alphaOut = 0;
          for (int i = 0; i < image.width * image.height; ++i) alphaOut += image.pixels[4 * i + 3];
          const FrameImageView source = compositor.Compose(name, black1, SpriteDensityFor(scale));
          double alphaIn = 0;
          for (int i = 0; i < source.width * source.height; ++i)
            alphaIn += source.pixels[4 * i + 3];
          // The same mean alpha over the picture, within half a percent.
          const double meanIn = alphaIn / (static_cast<double>(source.width) * source.height);
          const double meanOut = alphaOut / (static_cast<double>(image.width) * image.height);
          EXPECT_NEAR(meanOut, meanIn, 0.005 * meanIn);
        }
      }
    }
  }
}

TEST(FrameResampler, OneTimesAndWholeScalesAreComposedAsBeforeByteForByte) {
  FrameCompositor reference;
  FrameCompositor compositor;
  ShadeOverlay black2;
  black2.Load("black2");
  const ShadeOverlay none;
  for (const int density : {1, 2, 3}) {
    for (const char* name : {"1_1", "7_10sml", "15_4"}) {
      for (const ShadeOverlay* shade : {&none, static_cast<const ShadeOverlay*>(&black2)}) {
        SCOPED_TRACE(std::string(name) + " at " + std::to_string(density));
        const FrameImageView expected = reference.Compose(name, *shade, density);
        const std::vector<std::uint8_t> bytes = Bytes(expected);
        const FrameImageView image =
            compositor.ComposeAtScale(name, *shade, static_cast<double>(density));
        EXPECT_EQ(image.width, expected.width);
        EXPECT_EQ(image.density, density);
        EXPECT_EQ(image.scale, 0.0);
        EXPECT_EQ(Bytes(image), bytes);
        EXPECT_EQ(image.pixels, compositor.Compose(name, *shade, density).pixels);
      }
    }
  }
  // A platform that does not show fractional scales gets the densities,
  // as before; one that does gets whole scales as densities too.
  const double scales[] = {
      0.0, 0.5,         1.0, 1.000000001, 1.25, 1.5, 1.75,
      2.0, 1.999999999, 2.5, 3.0,         3.5,  4.0, std::numeric_limits<double>::quiet_NaN()};
  for (const double scale : scales) {
    SCOPED_TRACE(scale);
    EXPECT_EQ(PictureScaleFor(scale, false), SpriteDensityFor(scale));
  }
  EXPECT_EQ(PictureScaleFor(1.0, true), 1.0);
  EXPECT_EQ(PictureScaleFor(0.75, true), 1.0);
  EXPECT_EQ(PictureScaleFor(1.000000001, true), 1.0);
  EXPECT_EQ(PictureScaleFor(1.25, true), 1.25);
  EXPECT_EQ(PictureScaleFor(1.5, true), 1.5);
  EXPECT_EQ(PictureScaleFor(1.75, true), 1.75);
  EXPECT_EQ(PictureScaleFor(1.999999999, true), 2.0);
  EXPECT_EQ(PictureScaleFor(2.0, true), 2.0);
  EXPECT_EQ(PictureScaleFor(2.5, true), 2.5);
  EXPECT_EQ(PictureScaleFor(3.0, true), 3.0);
  EXPECT_EQ(PictureScaleFor(3.5, true), 3.0);
  EXPECT_EQ(PictureScaleFor(std::numeric_limits<double>::quiet_NaN(), true), 1.0);
}

TEST(FrameResampler, ResampledFramesAreKeptAndLastingUnderALimitPerScale) {
  FrameCompositor compositor;
  const ShadeOverlay none;
  const FrameImageView first = compositor.ComposeAtScale("3_2", none, 1.5);
  ASSERT_TRUE(first.lasting);
  EXPECT_EQ(first.scale, 1.5);
  EXPECT_EQ(first.density, 2);
  const std::vector<std::uint8_t> bytes = Bytes(first);
  // The kept frame is the resampled composed frame.
  {
    FrameCompositor reference;
    FrameResampler resampler;
    EXPECT_EQ(Bytes(resampler.Resample(reference.Compose("3_2", none, 2), 1.5)), bytes);
  }
  // Its source at 2x is not kept for it.
  EXPECT_EQ(compositor.Kept().StoredBytes(2), 0u);
  EXPECT_EQ(compositor.Kept().StoredBytesAtScale(1.5), 60u * 60 * 4);
  const FrameImageView other = compositor.ComposeAtScale("3_3sml", none, 1.25);
  EXPECT_TRUE(other.lasting);
  EXPECT_NE(other.lastingIndex, first.lastingIndex);
  EXPECT_EQ(compositor.Kept().StoredBytesAtScale(1.25), 44u * 44 * 4);
  const FrameImageView again = compositor.ComposeAtScale("3_2", none, 1.5);
  EXPECT_EQ(again.pixels, first.pixels);
  EXPECT_EQ(again.lastingIndex, first.lastingIndex);
  EXPECT_EQ(Bytes(again), bytes);
  // The 2x frame composed afterwards is kept apart, and the resampled one
  // stays as it was.
  const FrameImageView twice = compositor.Compose("3_2", none, 2);
  EXPECT_EQ(twice.width, 80);
  EXPECT_EQ(twice.scale, 0.0);
  EXPECT_NE(twice.lastingIndex, first.lastingIndex);
  EXPECT_EQ(compositor.ComposeAtScale("3_2", none, 1.5).pixels, first.pixels);

  EXPECT_EQ(compositor.Kept().ByteLimitAtScale(),
            FrameCompositor::kDefaultCacheBytes + FrameCompositor::kDefaultCacheBytes / 2);
  // Over the limit of a scale (half as much again as a density's, not room
  // for two 60 x 60 images): composed afresh, not lasting, the same bytes.
  FrameCompositor small(60 * 60 * 4);
  const FrameImageView kept = small.ComposeAtScale("3_2", none, 1.5);
  EXPECT_TRUE(kept.lasting);
  const FrameImageView afresh = small.ComposeAtScale("4_2", none, 1.5);
  EXPECT_FALSE(afresh.lasting);
  EXPECT_EQ(afresh.width, 60);
  const std::vector<std::uint8_t> afreshBytes = Bytes(afresh);
  EXPECT_EQ(small.Kept().StoredBytesAtScale(1.5), 60u * 60 * 4);
  // Another scale has its own limit.
  EXPECT_TRUE(small.ComposeAtScale("4_2", none, 1.25).lasting);
  FrameCompositor reference;
  FrameResampler resampler;
  EXPECT_EQ(afreshBytes, Bytes(resampler.Resample(reference.Compose("4_2", none, 2), 1.5)));
}

}  // namespace
}  // namespace dotwander
