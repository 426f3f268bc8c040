// The region of a frame whose alpha reaches a threshold, as rectangles an X
// shape request takes. Runs of one row become one rectangle each, and rows
// whose runs are all the same as the row above extend that row's
// rectangles, which keeps the list YX-banded and short (a ladybug is some
// 30 rectangles, not 1,600 pixels).
#pragma once

#include <xcb/xproto.h>

#include <cstdint>
#include <vector>

#include "platform.h"

namespace dotwander {

// Pixels with alpha >= minimumAlpha are inside. Replaces `rectangles`
// (reusing its storage, so a warm call allocates nothing).
void BuildAlphaRegion(const FrameImageView& image, std::uint8_t minimumAlpha,
                      std::vector<xcb_rectangle_t>& rectangles);

bool SameRegion(const std::vector<xcb_rectangle_t>& a, const std::vector<xcb_rectangle_t>& b);

}  // namespace dotwander
