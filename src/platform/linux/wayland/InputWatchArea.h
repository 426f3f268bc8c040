// Where run mode's input watch takes the pointer. A surface over the whole
// output is what it needs until it knows where the pointer starts; after
// that a small square around the start will do, since leaving the square
// is already a move that ends run mode. A compositor that draws in software
// pays for every surface over each part of the output it repaints, and a
// transparent surface over the whole output cost it a quarter of its time
// while the ladybugs walked.
#pragma once

#include "platform.h"

namespace dotwander {

struct OutputArea {
  ScreenPoint origin;
  PixelSize size;
  friend bool operator==(const OutputArea&, const OutputArea&) = default;
};

// How far the square reaches from the start on each side: beyond the
// 5 pixels a pointer may move, with room for a pointer that jitters.
inline constexpr int kInputWatchReach = 32;

// The square around `start`, cut to the output.
OutputArea InputWatchSquare(ScreenPoint start, PixelSize output, int reach = kInputWatchReach);

bool Contains(const OutputArea& area, ScreenPoint point);

}  // namespace dotwander
