// X keysyms as the core's key codes (KeyCode.h), which the input watch looks
// at. X names the left and right modifier keys apart and never the generic
// Shift, Ctrl and Alt, so those come out as the left and right codes.
#pragma once

#include <cstdint>

#include "KeyCode.h"

namespace dotwander {

// The key code of a keysym, or KeyCode::None for keysyms that have none
// (dead keys, most symbols of other alphabets, ...).
KeyCode KeyCodeOfKeysym(std::uint32_t keysym);

}  // namespace dotwander
