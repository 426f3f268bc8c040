// X keysyms translated to the core's key codes.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "display/KeysymKeyCodes.h"

namespace dotwander {
namespace {

// The core's codes keep the Windows virtual-key numbers.
TEST(KeysymKeyCodes, KeysymsAsKeyCodes) {
  const struct {
    std::uint32_t keysym;
    int code;
  } cases[] = {
      {XK_a, 'A'},
      {XK_Z, 'Z'},
      {XK_7, '7'},
      {XK_F5, 0x74},
      {XK_F24, 0x87},
      {XK_Right, 0x27},
      {XK_Prior, 0x21},
      {XK_Delete, 0x2E},
      {XK_Shift_L, 0xA0},
      {XK_Shift_R, 0xA1},
      {XK_Control_L, 0xA2},
      {XK_Alt_R, 0xA5},
      {XK_Super_L, 0x5B},
      {XK_KP_3, 0x63},
      {XK_KP_End, 0x23},
      {XK_KP_Add, 0x6B},
      {XK_comma, 0xBC},
      {XK_Num_Lock, 0x90},
      {XK_Escape, 0x1B},
      {XK_Tab, 0x09},
      {XK_space, 0x20},
      {XK_Return, 0x0D},
      {XK_dead_acute, static_cast<int>(KeyCode::None)},
      {XK_Cyrillic_a, static_cast<int>(KeyCode::None)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(KeyCodeOfKeysym(c.keysym)), c.code) << std::hex << c.keysym;
  }
}

}  // namespace
}  // namespace dotwander
