# Writes the sprite set as an assembler file that includes every
# sprites/*.png byte for byte (.incbin), and a C++ table of their names
# (file name without extension, upper case), symbols and sizes, sorted by
# name for binary search. The assembler copies the bytes in well under a
# second, where a C++ array of 4 MB took the compiler half a minute.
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
set(data "")
set(declarations "")
set(table "")
set(index 0)
foreach(name ${names})
  set(path ${path_${name}})
  file(SIZE ${path} size)
  # A compiler cache hashes this text and not the files it includes: each
  # file's hash here makes a changed picture a changed source.
  file(SHA256 ${path} hash)
  string(APPEND data "  .globl SYMBOL(dotwander_sprite_${index})
  .balign 8
SYMBOL(dotwander_sprite_${index}):  /* ${name}, sha256 ${hash} */
  .incbin \"${path}\"
")
  string(APPEND declarations "extern const std::uint8_t dotwander_sprite_${index}[${size}];\n")
  string(APPEND table "    {\"${name}\", dotwander_sprite_${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUTPUT_ASM}.tmp
"/* Generated from resources/sprites by EmbedSprites.cmake. Do not edit. */
/* C names get a prefix on some targets (\"_\" on 32-bit Windows). */
#define SYMBOL_JOIN(prefix, name) prefix##name
#define SYMBOL_EXPAND(prefix, name) SYMBOL_JOIN(prefix, name)
#define SYMBOL(name) SYMBOL_EXPAND(__USER_LABEL_PREFIX__, name)

#if defined(__ELF__)
  .section .rodata.dotwander_sprites, \"a\", %progbits
#elif defined(_WIN32)
  .section .rdata, \"dr\"
#else
#error \"no read-only data section known for this target\"
#endif
${data}
#if defined(__ELF__)
  /* Data only: the program's stack need not be executable. */
  .section .note.GNU-stack, \"\", %progbits
#endif
")

file(WRITE ${OUTPUT_TABLE}.tmp
"// Generated from resources/sprites by EmbedSprites.cmake. Do not edit.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

#include \"render/SpriteSet.h\"

// The bytes, from the assembler file beside this one.
extern \"C\" {
${declarations}}

namespace {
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
file(COPY_FILE ${OUTPUT_ASM}.tmp ${OUTPUT_ASM} ONLY_IF_DIFFERENT)
file(COPY_FILE ${OUTPUT_TABLE}.tmp ${OUTPUT_TABLE} ONLY_IF_DIFFERENT)
