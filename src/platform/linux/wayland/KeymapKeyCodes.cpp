/*
 * Compiles the keymap text with xkbcommon, then walks its keycodes and hands each key's symbols,
 * by layout and level, to KeyCodeOfKeycode, which picks the entry. The table starts out filled
 * with KeyCode::None, so a failure can return it as it stands.
 */
#include "wayland/KeymapKeyCodes.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>

#include "display/KeysymKeyCodes.h"

namespace dotwander {
namespace {

KeyCode KeyCodeOfKey(xkb_keymap* keymap, xkb_keycode_t keycode) {
  const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, keycode);
  return KeyCodeOfKeycode([&](unsigned layout, unsigned level) -> std::span<const std::uint32_t> {
    // Xkbcommon wraps a layout out of range back to one the key has, which would report the same
    // symbols again under another layout.
    if (layout >= layouts) return {};
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, level, &syms);
    if (count <= 0) return {};
    // The span points into the keymap's own memory and holds only while the keymap lives.
    return {syms, static_cast<std::size_t>(count)};
  });
}

}  // namespace

KeycodeTable KeycodeTableOfKeymap(std::string_view keymapText) {
  KeycodeTable table;
  table.fill(KeyCode::None);
  const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
      xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                     XKB_CONTEXT_NO_ENVIRONMENT_NAMES)),
      &xkb_context_unref);
  if (!context) return table;
  // The text handed over may end in a terminating zero, which the parser
  // must not see.
  while (!keymapText.empty() && keymapText.back() == '\0') keymapText.remove_suffix(1);
  // A string_view need not end in a zero, but the parser reads a C string.
  const std::string text(keymapText);
  const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
      xkb_keymap_new_from_string(context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                 XKB_KEYMAP_COMPILE_NO_FLAGS),
      &xkb_keymap_unref);
  if (!keymap) return table;
  // Keycodes beyond the table's end are left out rather than written past it.
  const xkb_keycode_t last =
      std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap.get()), table.size() - 1);
  for (xkb_keycode_t keycode = xkb_keymap_min_keycode(keymap.get()); keycode <= last; ++keycode) {
    table[keycode] = KeyCodeOfKey(keymap.get(), keycode);
  }
  return table;
}

}  // namespace dotwander
