// X keysyms as the core's key codes (KeyCode.h), which the input watch looks
// at, for the X11 and the Wayland watch alike (both keyboards are XKB's). X
// names the left and right modifier keys apart and never the generic Shift,
// Ctrl and Alt, so those come out as the left and right codes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "KeyCode.h"

namespace dotwander {

// The key code of a keysym, or KeyCode::None for keysyms that have none
// (dead keys, most symbols of other alphabets, ...).
KeyCode KeyCodeOfKeysym(std::uint32_t keysym);

// The keysyms a keycode has at one layout (X's group) and shift level, the
// first level plain; none where the key has no such layout or level.
using KeysymsAt = std::function<std::span<const std::uint32_t>(unsigned layout, unsigned level)>;

// The key code of a keycode: that of the first of its keysyms that has one,
// looking at the plain and shifted levels of the first two layouts, the first
// layout first. So a key still counts under a layout whose first group has
// no key code for it (Russian letters over US ones, say), and a third
// layout, or the level AltGr chooses, never decides.
KeyCode KeyCodeOfKeycode(const KeysymsAt& keysymsAt);

// Key codes by keycode: X's and XKB's keycode alike (the kernel's key code
// plus 8), as the keyboard mapping of the moment gives them.
using KeycodeTable = std::array<KeyCode, 256>;

}  // namespace dotwander
