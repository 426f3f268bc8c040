// X keysyms as the Windows virtual-key codes the input watch asks about.
// X names the left and right modifier keys apart and never the generic
// Shift, Ctrl and Alt, so those come out as the left/right codes 160 to 165.
#pragma once

#include <cstdint>

namespace dotwander {

inline constexpr int kNoVirtualKey = 0;

// The virtual-key code of a keysym, or kNoVirtualKey for keysyms that have
// none (dead keys, most symbols of other alphabets, ...).
int VirtualKeyOfKeysym(std::uint32_t keysym);

}  // namespace dotwander
