// What the sprite pictures must show: the facing of each direction, the
// walk cycle's repeats, a body that stays put, small frames that are the
// big ones scaled down and recoloured, and the overlays to the pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "core/render/SpritePicture.h"

namespace dotwander::spritetest {
namespace {

constexpr std::array<bool, 2> kBothSizes = {false, true};

double AngleBetween(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

TEST(SpriteArt, EachDirectionFacesItsAngleInEveryFrame) {
  for (bool small : kBothSizes) {
    for (int direction = 1; direction <= kDirections; ++direction) {
      for (int frame = 1; frame <= kFrames; ++frame) {
        const std::string name = FrameName(direction, frame, small);
        const double facing = FacingDegrees(LoadSprite(name));
        EXPECT_LE(AngleBetween(facing, 24.0 * direction), 4.0)
            << name << " faces " << facing << " degrees";
      }
    }
  }
}

TEST(SpriteArt, FramesSixToTenRepeatTheCycleExceptFrameNine) {
  constexpr std::array<std::array<int, 2>, 4> kRepeats = {{{6, 1}, {7, 2}, {8, 3}, {10, 5}}};
  for (bool small : kBothSizes) {
    for (int direction = 1; direction <= kDirections; ++direction) {
      for (const auto& [frame, original] : kRepeats) {
        EXPECT_EQ(LoadSprite(FrameName(direction, frame, small)).rgba,
                  LoadSprite(FrameName(direction, original, small)).rgba)
            << FrameName(direction, frame, small);
      }
      // Frame 9 is a pose of its own, but only its legs differ from frame 4.
      const Picture four = LoadSprite(FrameName(direction, 4, small));
      const Picture nine = LoadSprite(FrameName(direction, 9, small));
      EXPECT_NE(four.rgba, nine.rgba) << FrameName(direction, 9, small);
      const std::vector<bool> inside =
          Erode(Erode(BodyMask(four), four.width, four.height), four.width, four.height);
      int compared = 0;
      for (int y = 0; y < four.height; ++y) {
        for (int x = 0; x < four.width; ++x) {
          if (!inside[static_cast<std::size_t>(y * four.width + x)]) continue;
          ++compared;
          ASSERT_TRUE(std::equal(four.At(x, y), four.At(x, y) + 4, nine.At(x, y)))
              << FrameName(direction, 9, small) << " body differs at " << x << "," << y;
        }
      }
      EXPECT_GT(compared, 60);  // the body, not a handful of pixels
    }
  }
}

TEST(SpriteArt, BodySitsUpToTwoPixelsRightOfAndAboveTheCentreAndStaysPut) {
  for (bool small : kBothSizes) {
    for (int direction = 1; direction <= kDirections; ++direction) {
      Point lowest{1e9, 1e9}, highest{-1e9, -1e9};
      for (int frame = 1; frame <= kFrames; ++frame) {
        const std::string name = FrameName(direction, frame, small);
        const Picture picture = LoadSprite(name);
        const Point centre = Centroid(BodyMask(picture), picture.width);
        const double right = centre.x - picture.width / 2.0;
        const double above = picture.height / 2.0 - centre.y;
        EXPECT_TRUE(right >= 0.0 && right <= 2.0) << name << " body " << right << " px right";
        EXPECT_TRUE(above >= 0.0 && above <= 2.0) << name << " body " << above << " px above";
        lowest = {std::min(lowest.x, centre.x), std::min(lowest.y, centre.y)};
        highest = {std::max(highest.x, centre.x), std::max(highest.y, centre.y)};
      }
      EXPECT_LT(highest.x - lowest.x, 1.0 / 3.0) << FrameName(direction, 1, small);
      EXPECT_LT(highest.y - lowest.y, 1.0 / 3.0) << FrameName(direction, 1, small);
    }
  }
}

// The big frame's alpha averaged over the area each small pixel covers:
// 40 to 35 is 8 to 7, so on a grid of 280 cells each big pixel is 7 x 7
// cells and each small pixel 8 x 8.
std::vector<double> AlphaScaledToSmall(const Picture& big) {
  constexpr int kSmall = 35, kBigCells = 7, kSmallCells = 8;
  std::vector<double> out(kSmall * kSmall, 0.0);
  for (int cy = 0; cy < kSmall * kSmallCells; ++cy) {
    for (int cx = 0; cx < kSmall * kSmallCells; ++cx) {
      out[static_cast<std::size_t>((cy / kSmallCells) * kSmall + cx / kSmallCells)] +=
          big.At(cx / kBigCells, cy / kBigCells)[3] / double(kSmallCells * kSmallCells);
    }
  }
  return out;
}

// The shell's colour where it is lit fully: the mean of the brightest
// quarter of the opaque, strongly coloured pixels inside the body (spots,
// glint, darker rim and their blends fall below it).
std::array<double, 3> ShellColour(const Picture& picture) {
  const std::vector<bool> inner = Erode(BodyMask(picture), picture.width, picture.height);
  std::vector<std::array<std::uint8_t, 3>> shell;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.At(x, y);
      if (!inner[static_cast<std::size_t>(y * picture.width + x)] || p[3] != 255) continue;
      if (p[0] - p[2] > 150) shell.push_back({p[0], p[1], p[2]});
    }
  }
  std::sort(shell.rbegin(), shell.rend());
  const std::size_t brightest = shell.size() / 4;
  EXPECT_GE(brightest, 10u) << "hardly any shell colour";
  std::array<double, 3> mean = {0, 0, 0};
  for (std::size_t i = 0; i < brightest; ++i) {
    for (std::size_t c = 0; c < 3; ++c) mean[c] += shell[i][c] / double(brightest);
  }
  return mean;
}

TEST(SpriteArt, SmallFramesAreTheBigOnesScaledDownWithAnOrangeShell) {
  constexpr std::array<double, 3> kRed = {242, 44, 34}, kOrange = {246, 124, 16};
  for (int direction = 1; direction <= kDirections; ++direction) {
    for (int frame = 1; frame <= kFrames; ++frame) {
      const std::string name = FrameName(direction, frame, true);
      const Picture big = LoadSprite(FrameName(direction, frame, false));
      const Picture small = LoadSprite(name);
      ASSERT_EQ(small.width, 35);
      ASSERT_EQ(small.height, 35);
      const std::vector<double> expected = AlphaScaledToSmall(big);
      double error = 0;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        error += std::abs(expected[i] - small.rgba[4 * i + 3]);
      }
      EXPECT_LT(error / expected.size(), 1.0) << name << " silhouette is not the big one's";
      const auto red = ShellColour(big), orange = ShellColour(small);
      for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(red[c], kRed[c], 10) << FrameName(direction, frame, false) << " channel " << c;
        EXPECT_NEAR(orange[c], kOrange[c], 10) << name << " channel " << c;
      }
    }
  }
}

}  // namespace
}  // namespace dotwander::spritetest
