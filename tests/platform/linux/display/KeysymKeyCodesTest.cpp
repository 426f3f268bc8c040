// X keysyms translated to the core's key codes.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "display/KeysymKeyCodes.h"

namespace dotwander {
namespace {

// The core's codes keep the Windows virtual-key numbers.
TEST(KeysymKeyCodes, KeysymsAsKeyCodes) {
  // Both cases of a letter give the code of its capital. Left and right modifiers keep separate
  // codes, and a keypad key goes by the keysym it sends: KP_3 is the keypad digit 0x63, KP_End the
  // navigation key 0x23. Dead keys and Cyrillic letters have no code.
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

// A keycode's keysyms by layout, each layout's by level.
using Keysyms = std::vector<std::vector<std::vector<std::uint32_t>>>;

// Stands in for the keymap that KeyCodeOfKeycode queries by layout and level. A missing layout or
// level answers with an empty span, so rows can leave them out. The spans point into keysyms,
// which outlives the call.
KeyCode KeyCodeOf(const Keysyms& keysyms) {
  return KeyCodeOfKeycode([&](unsigned layout, unsigned level) -> std::span<const std::uint32_t> {
    if (layout >= keysyms.size() || level >= keysyms[layout].size()) return {};
    return keysyms[layout][level];
  });
}

// The search goes plain then shifted in the first layout, then the same in the second, and the
// first keysym with a code wins. With Cyrillic_ef plain, 2 shifted and a in the second layout, the
// first has no code, so 2 decides before a is reached. Keysyms sharing a level are tried in turn:
// Cyrillic_ef, then b. An a in the third layout or at the third level still gives None.
TEST(KeysymKeyCodes, KeycodesByPlainAndShiftedOfTheFirstTwoLayouts) {
  const struct {
    const char* name;
    Keysyms keysyms;
    KeyCode expected;
  } cases[] = {
      {"plain", {{{XK_a}, {XK_A}}}, KeyCode::A},
      {"shifted only", {{{XK_dead_acute}, {XK_1}}}, OffsetKey(KeyCode::Digit0, 1)},
      {"plain before shifted", {{{XK_semicolon}, {XK_colon, XK_1}}}, KeyCode::Semicolon},
      {"second layout", {{{XK_Cyrillic_ef}, {XK_Cyrillic_EF}}, {{XK_a}, {XK_A}}}, KeyCode::A},
      {"first layout's shifted before the second's plain",
       {{{XK_Cyrillic_ef}, {XK_2}}, {{XK_a}}},
       OffsetKey(KeyCode::Digit0, 2)},
      {"second layout, shifted",
       {{{XK_Cyrillic_ef}}, {{XK_dead_grave}, {XK_3}}},
       OffsetKey(KeyCode::Digit0, 3)},
      {"several keysyms at one level", {{{XK_Cyrillic_ef, XK_b}}}, OffsetKey(KeyCode::A, 1)},
      {"third layout never decides",
       {{{XK_Cyrillic_ef}}, {{XK_Greek_alpha}}, {{XK_a}}},
       KeyCode::None},
      {"AltGr's level never decides",
       {{{XK_Cyrillic_ef}, {XK_Cyrillic_EF}, {XK_a}}},
       KeyCode::None},
      {"no keysyms", {}, KeyCode::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyCodeOf(c.keysyms), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace dotwander
