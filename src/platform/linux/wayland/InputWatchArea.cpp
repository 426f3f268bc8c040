/*
 * Cuts a square around a point to fit an output, one axis at a time, and tests whether a point
 * lies in an area.
 */
#include "wayland/InputWatchArea.h"

#include <algorithm>
#include <utility>

namespace dotwander {
namespace {

// [first, end) of the square along one axis of `length` pixels, never empty.
std::pair<int, int> Span(int start, int length, int reach) {
  const int last = std::max(length, 1);
  // With length 1920 and reach 32, a start of 10 gives [0, 43) and a start of 1919 gives [1887,
  // 1920).
  const int first = std::clamp(start - reach, 0, last - 1);
  return {first, std::clamp(start + reach + 1, first + 1, last)};
}

}  // namespace

OutputArea InputWatchSquare(ScreenPoint start, PixelSize output, int reach) {
  const auto [left, right] = Span(start.x, output.width, reach);
  const auto [top, bottom] = Span(start.y, output.height, reach);
  return {{left, top}, {right - left, bottom - top}};
}

bool Contains(const OutputArea& area, ScreenPoint point) {
  return point.x >= area.origin.x && point.y >= area.origin.y &&
         point.x < area.origin.x + area.size.width && point.y < area.origin.y + area.size.height;
}

}  // namespace dotwander
