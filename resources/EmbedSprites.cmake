# Writes a C++ table of every sprites/*.png: name (file name without
# extension, upper case) and bytes, sorted by name for binary search.
file(GLOB files ${SPRITE_DIR}/*.png)
list(SORT files)
set(names "")
foreach(f ${files})
  get_filename_component(stem ${f} NAME_WE)
  string(TOUPPER ${stem} upper)
  list(APPEND names ${upper})
  set(path_${upper} ${f})
endforeach()
list(SORT names)
set(body "")
set(table "")
set(index 0)
foreach(name ${names})
  file(READ ${path_${name}} hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "alignas(8) const std::uint8_t kSprite${index}[] = {${bytes}};\n")
  string(APPEND table "    {\"${name}\", kSprite${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from resources/sprites by EmbedSprites.cmake. Do not edit.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

#include \"render/SpriteSet.h\"

namespace {
${body}
struct StoredSprite {
  std::string_view name;
  const std::uint8_t* bytes;
  std::size_t size;
};
// A leading empty entry keeps the table valid while the set is being drawn.
const StoredSprite kStoredSprites[] = {
    {\"\", nullptr, 0},
${table}};
}  // namespace

namespace dotwander {
std::optional<std::span<const std::uint8_t>> LookupStoredSprite(std::string_view upperCaseName) {
  const auto* begin = std::begin(kStoredSprites);
  const auto* end = std::end(kStoredSprites);
  const auto* it = std::lower_bound(begin, end, upperCaseName,
      [](const StoredSprite& s, std::string_view n) { return s.name < n; });
  if (it == end || it->bytes == nullptr || it->name != upperCaseName) return std::nullopt;
  return std::span<const std::uint8_t>(it->bytes, it->size);
}
}  // namespace dotwander
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
