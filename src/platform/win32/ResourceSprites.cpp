// The sprite set travels as RT_RCDATA resources of the executable; the
// system's resource lookup finds them by name (ignoring case, although the
// core already asks in upper case).
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "render/SpriteSet.h"

namespace dotwander {

std::optional<std::span<const std::uint8_t>> LookupStoredSprite(std::string_view upperCaseName) {
  // A name beginning with '#' would be taken as a numeric identifier, and an
  // embedded NUL would cut the name short; no sprite is named either way.
  if (upperCaseName.empty() || upperCaseName.front() == '#' ||
      upperCaseName.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string name(upperCaseName);  // short: no allocation
  HRSRC info = FindResourceA(nullptr, name.c_str(), RT_RCDATA);
  if (info == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(nullptr, info);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) return std::nullopt;
  return std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(bytes),
                                       SizeofResource(nullptr, info));
}

}  // namespace dotwander
