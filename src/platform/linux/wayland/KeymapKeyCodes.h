// A Wayland keyboard's keymap (XKB, as the compositor sends it) turned into
// a keycode-to-key-code table for the input watch, looked up the way the X11
// watch does: plain and shifted of the first two layouts, so a key still
// counts under a layout whose first group has no key code for it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "KeyCode.h"

namespace dotwander {

// Indexed by XKB keycode (the evdev code plus 8), as wl_keyboard's key
// events give it after adding 8.
using KeycodeTable = std::array<KeyCode, 256>;

// The table of a keymap in XKB's text format; every entry KeyCode::None
// when the text does not compile.
KeycodeTable KeycodeTableOfKeymap(std::string_view keymapText);

}  // namespace dotwander
