/*
 * Decodes sprites into RGBA pictures and measures which way the drawn insect faces. LoadSprite
 * fills a cache that lasts for the process, and the measurements work on the Picture it returns.
 * Masks are flat row-by-row vectors that share the picture's width and height, so these must be
 * passed along unchanged. FacingDegrees builds on the rest: BodyMask finds the body, Dilate adds
 * its edge, and Centroid of the dark pixels settles which end is the head.
 */
#include "core/render/SpritePicture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "png/PngDecoder.h"
#include "render/SpriteSet.h"

namespace dotwander::spritetest {
namespace {

// Lowest alpha that counts as body. Fainter edge pixels stay out of the mask, but FacingDegrees
// weighs them in again through its extra ring.
constexpr std::uint8_t kOpaque = 200;
// Compared with the largest of the three channels, so a strong red is not dark however low its
// green and blue are.
constexpr int kDark = 80;

std::size_t Index(int x, int y, int width) { return static_cast<std::size_t>(y * width + x); }

// Writes to a second mask, because growing in place would let new pixels spread further in the
// same pass. Neighbours outside the picture are skipped.
std::vector<bool> Dilate(const std::vector<bool>& mask, int width, int height) {
  std::vector<bool> out(mask.size(), false);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!mask[Index(x, y, width)]) continue;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int xx = x + dx, yy = y + dy;
          if (xx >= 0 && yy >= 0 && xx < width && yy < height) out[Index(xx, yy, width)] = true;
        }
      }
    }
  }
  return out;
}

}  // namespace

std::string FrameName(int direction, int frame, bool small) {
  return std::to_string(direction) + "_" + std::to_string(frame) + (small ? "sml" : "");
}

Picture LoadSprite(const std::string& name) {
  // The art tests look at each picture several times; decode it once.
  static std::map<std::string, Picture> decoded;
  if (auto it = decoded.find(name); it != decoded.end()) return it->second;
  PngDecoder png;
  // For an unknown name FindSprite throws PngError here, before anything enters the cache.
  png.Load(FindSprite(name));
  Picture picture{png.Width(), png.Height(), {}};
  const int channels = png.Channels();
  for (int y = 0; y < png.Height(); ++y) {
    const auto row = png.Row(y);
    for (int x = 0; x < png.Width(); ++x) {
      for (int c = 0; c < 4; ++c) {
        // Colour type 6 is checked elsewhere; anything else reads as opaque.
        const bool hasSample = c < channels;
        picture.rgba.push_back(hasSample ? row[static_cast<std::size_t>(x * channels + c)] : 255);
      }
    }
  }
  return decoded[name] = picture;
}

std::vector<bool> Erode(const std::vector<bool>& mask, int width, int height) {
  std::vector<bool> out(mask.size(), false);
  // The outermost pixels stay false, which also keeps every neighbour index inside the mask.
  for (int y = 1; y + 1 < height; ++y) {
    for (int x = 1; x + 1 < width; ++x) {
      bool all = true;
      for (int dy = -1; dy <= 1 && all; ++dy) {
        for (int dx = -1; dx <= 1 && all; ++dx) all = mask[Index(x + dx, y + dy, width)];
      }
      out[Index(x, y, width)] = all;
    }
  }
  return out;
}

std::vector<bool> BodyMask(const Picture& picture) {
  std::vector<bool> opaque(static_cast<std::size_t>(picture.width * picture.height));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      opaque[Index(x, y, picture.width)] = picture.At(x, y)[3] >= kOpaque;
    }
  }
  // The order matters: a line two pixels wide vanishes in Erode and leaves Dilate nothing to
  // regrow, while a 3 x 3 block shrinks to its centre and grows back to nine pixels.
  return Dilate(Erode(opaque, picture.width, picture.height), picture.width, picture.height);
}

Point Centroid(const std::vector<bool>& mask, int width) {
  double sx = 0, sy = 0, n = 0;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (!mask[i]) continue;
    // Pixel centres sit half a pixel in from their top-left corners.
    sx += static_cast<double>(i % static_cast<std::size_t>(width)) + 0.5;
    sy += static_cast<double>(i / static_cast<std::size_t>(width)) + 0.5;
    n += 1;
  }
  // An empty mask gives the point 0, 0 instead of a division by zero.
  return n > 0 ? Point{sx / n, sy / n} : Point{};
}

double FacingDegrees(const Picture& picture) {
  // The long axis from the body's second moments, weighted by alpha over
  // the body and one ring of edge pixels around it: a nearly round body of
  // twenty pixels needs its anti-aliased edge to be measured to a degree.
  const std::vector<bool> body = BodyMask(picture);
  const std::vector<bool> withEdge = Dilate(body, picture.width, picture.height);
  double weight = 0, sx = 0, sy = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (!withEdge[Index(x, y, picture.width)]) continue;
      const double a = picture.At(x, y)[3] / 255.0;
      weight += a;
      sx += a * (x + 0.5);
      sy += a * (y + 0.5);
    }
  }
  // The picture must have a body, since an empty mask leaves weight at 0.
  const Point centre{sx / weight, sy / weight};
  double xx = 0, yy = 0, xy = 0;
  std::vector<bool> dark(body.size(), false);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::size_t i = Index(x, y, picture.width);
      if (!withEdge[i]) continue;
      const std::uint8_t* p = picture.At(x, y);
      const double a = p[3] / 255.0;
      const double dx = x + 0.5 - centre.x, dy = y + 0.5 - centre.y;
      xx += a * dx * dx;
      yy += a * dy * dy;
      xy += a * dx * dy;
      // Uses body, not withEdge, so dark pixels in the edge ring don't pull the head's position.
      dark[i] = body[i] && std::max({p[0], p[1], p[2]}) < kDark;
    }
  }
  // Half the atan2 angle is the direction of greatest spread, from -90 to 90 degrees. With xy = 0
  // a wide body gives 0 and a tall one 90; with xx = yy and xy above 0 it is 45.
  const double axis = 0.5 * std::atan2(2 * xy, xx - yy);
  const Point darkCentre = Centroid(dark, picture.width);
  // Projects the offset of the dark pixels onto the axis. A negative result means the head is at
  // the other end: an axis of 30 becomes 210, while -30 with a positive result becomes 330 below.
  const double towardsDark =
      (darkCentre.x - centre.x) * std::cos(axis) + (darkCentre.y - centre.y) * std::sin(axis);
  double degrees = axis * 180.0 / std::numbers::pi + (towardsDark < 0 ? 180.0 : 0.0);
  while (degrees < 0) degrees += 360.0;
  while (degrees >= 360.0) degrees -= 360.0;
  return degrees;
}

}  // namespace dotwander::spritetest
