// Sprite-set pictures decoded for the art tests, and the measurements they
// take of a drawn ladybug.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dotwander::spritetest {

inline constexpr int kDirections = 15;
inline constexpr int kFrames = 10;

// "7_10" or "7_10sml": the name as a ladybug asks for it.
std::string FrameName(int direction, int frame, bool small);

// A decoded RGBA picture, straight alpha, rows from the top.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* At(int x, int y) const {
    return &rgba[static_cast<std::size_t>(4 * (y * width + x))];
  }
};

// Looks the name up with FindSprite and decodes it with PngDecoder (once per
// name and process).
Picture LoadSprite(const std::string& name);

struct Point {
  double x = 0, y = 0;
};

// The insect without its legs and antennae: opaque pixels, opened with a
// 3 x 3 square so that nothing thinner than three pixels survives.
std::vector<bool> BodyMask(const Picture& picture);
std::vector<bool> Erode(const std::vector<bool>& mask, int width, int height);

Point Centroid(const std::vector<bool>& mask, int width);

// Where the head points, in degrees clockwise from due right (y down):
// the body's long axis, turned towards the end where its dark pixels
// (head and plate behind it) gather.
double FacingDegrees(const Picture& picture);

}  // namespace dotwander::spritetest
