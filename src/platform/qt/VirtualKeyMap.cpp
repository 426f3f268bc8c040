/*
 * Translates an X keysym to a virtual-key code by arithmetic for the contiguous ranges and by
 * binary search in a sorted table for the rest. The ranges are tried first, so a table entry
 * inside one of them would never be reached. The mapping runs one way only: several keysyms share
 * a code, as XK_Return and XK_KP_Enter both give 0x0D.
 */
#include "VirtualKeyMap.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <utility>

namespace dotwander {
namespace {

// One table row. A keysym should appear in one row only, since the search returns a single match
// and sorting leaves the order of equal keysyms open.
struct KeysymCode {
  std::uint32_t keysym;
  int virtualKey;
};

// Keysyms that stand alone; letters, digits, function keys and the keypad
// digits are ranges and handled in VirtualKeyOfKeysym.
constexpr auto kSingleKeys = std::to_array<KeysymCode>({
    {XK_BackSpace, 0x08},
    {XK_Tab, 0x09},
    {XK_ISO_Left_Tab, 0x09},
    {XK_Return, 0x0D},
    {XK_KP_Enter, 0x0D},
    {XK_KP_Begin, 0x0C},
    {XK_Pause, 0x13},
    {XK_Caps_Lock, 0x14},
    {XK_Escape, 0x1B},
    {XK_space, 0x20},
    {XK_Prior, 0x21},
    {XK_KP_Prior, 0x21},
    {XK_Next, 0x22},
    {XK_KP_Next, 0x22},
    {XK_End, 0x23},
    {XK_KP_End, 0x23},
    {XK_Home, 0x24},
    {XK_KP_Home, 0x24},
    {XK_Left, 0x25},
    {XK_KP_Left, 0x25},
    {XK_Up, 0x26},
    {XK_KP_Up, 0x26},
    {XK_Right, 0x27},
    {XK_KP_Right, 0x27},
    {XK_Down, 0x28},
    {XK_KP_Down, 0x28},
    {XK_Select, 0x29},
    {XK_Execute, 0x2B},
    {XK_Print, 0x2C},
    {XK_Insert, 0x2D},
    {XK_KP_Insert, 0x2D},
    {XK_Delete, 0x2E},
    {XK_KP_Delete, 0x2E},
    {XK_Help, 0x2F},
    {XK_Super_L, 0x5B},
    {XK_Super_R, 0x5C},
    {XK_Menu, 0x5D},
    {XF86XK_Sleep, 0x5F},
    {XK_KP_Multiply, 0x6A},
    {XK_KP_Add, 0x6B},
    {XK_KP_Separator, 0x6C},
    {XK_KP_Subtract, 0x6D},
    {XK_KP_Decimal, 0x6E},
    {XK_KP_Divide, 0x6F},
    {XK_Num_Lock, 0x90},
    {XK_Scroll_Lock, 0x91},
    {XK_Shift_L, 0xA0},
    {XK_Shift_R, 0xA1},
    {XK_Control_L, 0xA2},
    {XK_Control_R, 0xA3},
    {XK_Alt_L, 0xA4},
    {XK_Meta_L, 0xA4},
    {XK_Alt_R, 0xA5},
    {XK_Meta_R, 0xA5},
    {XK_ISO_Level3_Shift, 0xA5},  // AltGr is the right Alt key
    {XF86XK_Back, 0xA6},
    {XF86XK_Forward, 0xA7},
    {XF86XK_Refresh, 0xA8},
    {XF86XK_Stop, 0xA9},
    {XF86XK_Search, 0xAA},
    {XF86XK_Favorites, 0xAB},
    {XF86XK_HomePage, 0xAC},
    {XF86XK_AudioMute, 0xAD},
    {XF86XK_AudioLowerVolume, 0xAE},
    {XF86XK_AudioRaiseVolume, 0xAF},
    {XF86XK_AudioNext, 0xB0},
    {XF86XK_AudioPrev, 0xB1},
    {XF86XK_AudioStop, 0xB2},
    {XF86XK_AudioPlay, 0xB3},
    {XF86XK_Mail, 0xB4},
    {XF86XK_AudioMedia, 0xB5},
    {XF86XK_MyComputer, 0xB6},
    {XF86XK_Calculator, 0xB7},
    {XK_semicolon, 0xBA},
    {XK_equal, 0xBB},
    {XK_comma, 0xBC},
    {XK_minus, 0xBD},
    {XK_period, 0xBE},
    {XK_slash, 0xBF},
    {XK_grave, 0xC0},
    {XK_bracketleft, 0xDB},
    {XK_backslash, 0xDC},
    {XK_bracketright, 0xDD},
    {XK_apostrophe, 0xDE},
    {XK_less, 0xE2},  // the extra key beside the left Shift on ISO keyboards
});

// Sorted during compilation, so the table above can stay in virtual-key order and new rows can go
// anywhere, while lower_bound gets the keysym order it relies on.
constexpr auto kSortedSingleKeys = [] {
  auto keys = kSingleKeys;
  std::sort(keys.begin(), keys.end(),
            [](const KeysymCode& a, const KeysymCode& b) { return a.keysym < b.keysym; });
  return keys;
}();

// Both ends are included.
bool InRange(std::uint32_t keysym, std::uint32_t first, std::uint32_t last) {
  return keysym >= first && keysym <= last;
}

}  // namespace

int VirtualKeyOfKeysym(std::uint32_t keysym) {
  // Upper and lower case give the same code, because a virtual key names the key and not the
  // character: XK_c is XK_a + 2 and gives 'A' + 2, which is 'C', as XK_C does.
  if (InRange(keysym, XK_a, XK_z)) return 'A' + static_cast<int>(keysym - XK_a);
  if (InRange(keysym, XK_A, XK_Z)) return 'A' + static_cast<int>(keysym - XK_A);
  if (InRange(keysym, XK_0, XK_9)) return '0' + static_cast<int>(keysym - XK_0);
  // These are the keypad's keysyms with Num Lock in effect, so XK_KP_5 gives 0x65. Without it the
  // same key sends XK_KP_Begin, which the table maps to 0x0C.
  if (InRange(keysym, XK_KP_0, XK_KP_9)) return 0x60 + static_cast<int>(keysym - XK_KP_0);
  // XK_F1 to XK_F24 are consecutive and give 0x70 to 0x87; XK_F5 gives 0x74.
  if (InRange(keysym, XK_F1, XK_F24)) return 0x70 + static_cast<int>(keysym - XK_F1);
  const auto found = std::lower_bound(
      kSortedSingleKeys.begin(), kSortedSingleKeys.end(), keysym,
      [](const KeysymCode& entry, std::uint32_t wanted) { return entry.keysym < wanted; });
  // lower_bound stops at the first keysym not below the wanted one, which may be a larger one or
  // the end of the table, so equality has to be tested after the end check.
  if (found != kSortedSingleKeys.end() && found->keysym == keysym) return found->virtualKey;
  return kNoVirtualKey;
}

}  // namespace dotwander
