#include "render/SpriteSet.h"

#include <string>

#include "Error.h"

namespace dotwander {

std::string UpperCaseSpriteName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::span<const std::uint8_t> FindSprite(std::string_view name) {
  // Names are asked for in lower case and stored in upper case; only the
  // letters a to z change, so digits and "_" still have to match exactly.
  if (auto stored = LookupStoredSprite(UpperCaseSpriteName(name))) return *stored;
  throw PngError(kSpriteNotFoundMessage);
}

}  // namespace dotwander
