// The sprite set: 300 walking frames and the two shade overlays, found by name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dotwander {

inline constexpr const char* kSpriteNotFoundMessage =
    "The png image could not be loaded from the resource ID.";

// `name` with the letters a to z in upper case, as the set stores names;
// digits and "_" stay as they are.
std::string UpperCaseSpriteName(std::string_view name);

// The stored bytes of the image named `name` (letters in any case), as a
// read-only view of one whole PNG file, valid until the process ends.
// Neither copies nor decodes. Throws PngError(kSpriteNotFoundMessage) when
// no image has that name.
std::span<const std::uint8_t> FindSprite(std::string_view name);

// The stored bytes of the sprite set's image whose name, in upper case, is
// `upperCaseName` (one whole PNG file), or nothing when there is none. The
// view stays valid until the process ends. A platform with named resources
// in its executable looks them up there; others link the embedded table
// (target dotwander_sprite_table), which also serves the core's tests.
std::optional<std::span<const std::uint8_t>> LookupStoredSprite(std::string_view upperCaseName);

}  // namespace dotwander
