// The sprite set: 300 walking frames and the two shade overlays, found by name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace dotwander {

inline constexpr const char* kSpriteNotFoundMessage =
    "The png image could not be loaded from the resource ID.";

// The stored bytes of the image named `name` (letters in any case), as a
// read-only view of one whole PNG file, valid until the process ends.
// Neither copies nor decodes. Throws PngError(kSpriteNotFoundMessage) when
// no image has that name.
std::span<const std::uint8_t> FindSprite(std::string_view name);

}  // namespace dotwander
