// A Wayland keyboard's keymap (XKB, as the compositor sends it) turned into
// a keycode-to-key-code table for the input watch, each keycode looked up as
// the X11 watch does (KeyCodeOfKeycode).
#pragma once

#include <string_view>

#include "display/KeysymKeyCodes.h"

namespace dotwander {

// The table of a keymap in XKB's text format; every entry KeyCode::None
// when the text does not compile.
KeycodeTable KeycodeTableOfKeymap(std::string_view keymapText);

}  // namespace dotwander
