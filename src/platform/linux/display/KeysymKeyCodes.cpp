/*
 * Maps X keysyms to the core's key codes in two steps. KeyCodeOfKeysym tries the contiguous ranges
 * by arithmetic, then searches a table sorted at compile time. KeyCodeOfKeycode feeds it the
 * keysyms of one physical key until one has a code. Nothing here changes at run time, so a result
 * depends only on the keysym or on what the callback returns.
 */
#include "display/KeysymKeyCodes.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <utility>

namespace dotwander {
namespace {

// One row of the table of single keysyms. Several keysyms may share a key code, as Return and the
// keypad's Enter do, but a keysym should stand in one row only: std::sort keeps no order among
// equals, so which of two rows the search met would be left open.
struct KeysymCode {
  std::uint32_t keysym;
  KeyCode key;
};

// Keysyms that stand alone; letters, digits, function keys and the keypad
// digits are ranges and handled in KeyCodeOfKeysym.
constexpr auto kSingleKeys = std::to_array<KeysymCode>({
    {XK_BackSpace, KeyCode::Backspace},
    {XK_Tab, KeyCode::Tab},
    {XK_ISO_Left_Tab, KeyCode::Tab},
    {XK_Return, KeyCode::Enter},
    {XK_KP_Enter, KeyCode::Enter},
    {XK_KP_Begin, KeyCode::Clear},
    {XK_Pause, KeyCode::Pause},
    {XK_Caps_Lock, KeyCode::CapsLock},
    {XK_Escape, KeyCode::Escape},
    {XK_space, KeyCode::Space},
    {XK_Prior, KeyCode::PageUp},
    {XK_KP_Prior, KeyCode::PageUp},
    {XK_Next, KeyCode::PageDown},
    {XK_KP_Next, KeyCode::PageDown},
    {XK_End, KeyCode::End},
    {XK_KP_End, KeyCode::End},
    {XK_Home, KeyCode::Home},
    {XK_KP_Home, KeyCode::Home},
    {XK_Left, KeyCode::Left},
    {XK_KP_Left, KeyCode::Left},
    {XK_Up, KeyCode::Up},
    {XK_KP_Up, KeyCode::Up},
    {XK_Right, KeyCode::Right},
    {XK_KP_Right, KeyCode::Right},
    {XK_Down, KeyCode::Down},
    {XK_KP_Down, KeyCode::Down},
    {XK_Select, KeyCode::Select},
    {XK_Execute, KeyCode::Execute},
    {XK_Print, KeyCode::PrintScreen},
    {XK_Insert, KeyCode::Insert},
    {XK_KP_Insert, KeyCode::Insert},
    {XK_Delete, KeyCode::Delete},
    {XK_KP_Delete, KeyCode::Delete},
    {XK_Help, KeyCode::Help},
    {XK_Super_L, KeyCode::LeftSuper},
    {XK_Super_R, KeyCode::RightSuper},
    {XK_Menu, KeyCode::Menu},
    {XF86XK_Sleep, KeyCode::Sleep},
    {XK_KP_Multiply, KeyCode::NumpadMultiply},
    {XK_KP_Add, KeyCode::NumpadAdd},
    {XK_KP_Separator, KeyCode::NumpadSeparator},
    {XK_KP_Subtract, KeyCode::NumpadSubtract},
    {XK_KP_Decimal, KeyCode::NumpadDecimal},
    {XK_KP_Divide, KeyCode::NumpadDivide},
    {XK_Num_Lock, KeyCode::NumLock},
    {XK_Scroll_Lock, KeyCode::ScrollLock},
    {XK_Shift_L, KeyCode::LeftShift},
    {XK_Shift_R, KeyCode::RightShift},
    {XK_Control_L, KeyCode::LeftControl},
    {XK_Control_R, KeyCode::RightControl},
    {XK_Alt_L, KeyCode::LeftAlt},
    {XK_Meta_L, KeyCode::LeftAlt},
    {XK_Alt_R, KeyCode::RightAlt},
    {XK_Meta_R, KeyCode::RightAlt},
    {XK_ISO_Level3_Shift, KeyCode::RightAlt},  // AltGr is the right Alt key
    {XF86XK_Back, KeyCode::BrowserBack},
    {XF86XK_Forward, KeyCode::BrowserForward},
    {XF86XK_Refresh, KeyCode::BrowserRefresh},
    {XF86XK_Stop, KeyCode::BrowserStop},
    {XF86XK_Search, KeyCode::BrowserSearch},
    {XF86XK_Favorites, KeyCode::BrowserFavorites},
    {XF86XK_HomePage, KeyCode::BrowserHome},
    {XF86XK_AudioMute, KeyCode::VolumeMute},
    {XF86XK_AudioLowerVolume, KeyCode::VolumeDown},
    {XF86XK_AudioRaiseVolume, KeyCode::VolumeUp},
    {XF86XK_AudioNext, KeyCode::MediaNext},
    {XF86XK_AudioPrev, KeyCode::MediaPrevious},
    {XF86XK_AudioStop, KeyCode::MediaStop},
    {XF86XK_AudioPlay, KeyCode::MediaPlayPause},
    {XF86XK_Mail, KeyCode::LaunchMail},
    {XF86XK_AudioMedia, KeyCode::LaunchMedia},
    {XF86XK_MyComputer, KeyCode::LaunchComputer},
    {XF86XK_Calculator, KeyCode::LaunchCalculator},
    {XK_semicolon, KeyCode::Semicolon},
    {XK_equal, KeyCode::Equals},
    {XK_comma, KeyCode::Comma},
    {XK_minus, KeyCode::Minus},
    {XK_period, KeyCode::Period},
    {XK_slash, KeyCode::Slash},
    {XK_grave, KeyCode::Grave},
    {XK_bracketleft, KeyCode::LeftBracket},
    {XK_backslash, KeyCode::Backslash},
    {XK_bracketright, KeyCode::RightBracket},
    {XK_apostrophe, KeyCode::Apostrophe},
    {XK_less, KeyCode::IntlBackslash},  // the extra key beside the left Shift on ISO keyboards
});

// Sorted by keysym for the binary search in KeyCodeOfKeysym, so the table above can stay grouped
// by meaning and a new row can go anywhere in it.
constexpr auto kSortedSingleKeys = [] {
  auto keys = kSingleKeys;
  std::sort(keys.begin(), keys.end(),
            [](const KeysymCode& a, const KeysymCode& b) { return a.keysym < b.keysym; });
  return keys;
}();

// Both ends belong to the range.
bool InRange(std::uint32_t keysym, std::uint32_t first, std::uint32_t last) {
  return keysym >= first && keysym <= last;
}

}  // namespace

KeyCode KeyCodeOfKeysym(std::uint32_t keysym) {
  // Called only after InRange has held for the same first keysym, so the unsigned subtraction
  // cannot wrap.
  const auto offset = [keysym](std::uint32_t first) { return static_cast<int>(keysym - first); };
  // For example the keysym of "c", 0x63, lies 2 past XK_a at 0x61, and "C", 0x43, lies 2 past XK_A
  // at 0x41: both give KeyCode::A offset by 2, so Shift or Caps Lock does not change the key.
  if (InRange(keysym, XK_a, XK_z)) return OffsetKey(KeyCode::A, offset(XK_a));
  if (InRange(keysym, XK_A, XK_Z)) return OffsetKey(KeyCode::A, offset(XK_A));
  if (InRange(keysym, XK_0, XK_9)) return OffsetKey(KeyCode::Digit0, offset(XK_0));
  if (InRange(keysym, XK_KP_0, XK_KP_9)) return OffsetKey(KeyCode::Numpad0, offset(XK_KP_0));
  if (InRange(keysym, XK_F1, XK_F24)) return OffsetKey(KeyCode::F1, offset(XK_F1));
  // lower_bound gives the first row not below the keysym, which may be a larger one or the end;
  // the test after it must check for the end before it reads the row.
  const auto found = std::lower_bound(
      kSortedSingleKeys.begin(), kSortedSingleKeys.end(), keysym,
      [](const KeysymCode& entry, std::uint32_t wanted) { return entry.keysym < wanted; });
  if (found != kSortedSingleKeys.end() && found->keysym == keysym) return found->key;
  return KeyCode::None;
}

KeyCode KeyCodeOfKeycode(const KeysymsAt& keysymsAt) {
  constexpr unsigned kLayoutsLookedAt = 2;
  constexpr unsigned kLevelsLookedAt = 2;
  // The level loop is the inner one, so the shifted level of the first layout comes before the
  // plain level of the second. A key with an ampersand plain and 1 shifted finds no code at level
  // 0 and gives Digit1 at level 1, whatever the second layout holds.
  for (unsigned layout = 0; layout < kLayoutsLookedAt; ++layout) {
    for (unsigned level = 0; level < kLevelsLookedAt; ++level) {
      // An empty span just moves the search on. The keysyms are read before the next call to
      // keysymsAt and not kept, so the callback may reuse its storage.
      for (const std::uint32_t keysym : keysymsAt(layout, level)) {
        if (const KeyCode key = KeyCodeOfKeysym(keysym); key != KeyCode::None) return key;
      }
    }
  }
  return KeyCode::None;
}

}  // namespace dotwander
