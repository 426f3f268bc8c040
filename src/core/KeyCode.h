// The core's key codes and a snapshot of the keyboard in them. The values
// are the Windows virtual-key numbers, in which the input watch's rules are
// written (codes 33 to 254); a platform whose keys are numbered otherwise
// translates into these.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>

namespace dotwander {

enum class KeyCode : std::uint8_t {
  None = 0x00,
  Backspace = 0x08,
  Tab = 0x09,
  Clear = 0x0C,  // keypad 5 without Num Lock
  Enter = 0x0D,
  Pause = 0x13,
  CapsLock = 0x14,
  Escape = 0x1B,
  Space = 0x20,
  PageUp = 0x21,
  PageDown = 0x22,
  End = 0x23,
  Home = 0x24,
  Left = 0x25,
  Up = 0x26,
  Right = 0x27,
  Down = 0x28,
  Select = 0x29,
  Execute = 0x2B,
  PrintScreen = 0x2C,
  Insert = 0x2D,
  Delete = 0x2E,
  Help = 0x2F,
  Digit0 = 0x30,  // to Digit0 + 9
  A = 0x41,       // to A + 25, the letters in order
  LeftSuper = 0x5B,
  RightSuper = 0x5C,
  Menu = 0x5D,
  Sleep = 0x5F,
  Numpad0 = 0x60,  // to Numpad0 + 9
  NumpadMultiply = 0x6A,
  NumpadAdd = 0x6B,
  NumpadSeparator = 0x6C,
  NumpadSubtract = 0x6D,
  NumpadDecimal = 0x6E,
  NumpadDivide = 0x6F,
  F1 = 0x70,  // to F1 + 23
  NumLock = 0x90,
  ScrollLock = 0x91,
  // The generic Shift, Ctrl and Alt (0x10 to 0x12) have no names here: a
  // key is always one of the left or right ones.
  LeftShift = 0xA0,
  RightShift = 0xA1,
  LeftControl = 0xA2,
  RightControl = 0xA3,
  LeftAlt = 0xA4,
  RightAlt = 0xA5,
  BrowserBack = 0xA6,
  BrowserForward = 0xA7,
  BrowserRefresh = 0xA8,
  BrowserStop = 0xA9,
  BrowserSearch = 0xAA,
  BrowserFavorites = 0xAB,
  BrowserHome = 0xAC,
  VolumeMute = 0xAD,
  VolumeDown = 0xAE,
  VolumeUp = 0xAF,
  MediaNext = 0xB0,
  MediaPrevious = 0xB1,
  MediaStop = 0xB2,
  MediaPlayPause = 0xB3,
  LaunchMail = 0xB4,
  LaunchMedia = 0xB5,
  LaunchComputer = 0xB6,
  LaunchCalculator = 0xB7,
  // The punctuation keys, named after what they carry on a US layout.
  Semicolon = 0xBA,
  Equals = 0xBB,
  Comma = 0xBC,
  Minus = 0xBD,
  Period = 0xBE,
  Slash = 0xBF,
  Grave = 0xC0,
  LeftBracket = 0xDB,
  Backslash = 0xDC,
  RightBracket = 0xDD,
  Apostrophe = 0xDE,
  IntlBackslash = 0xE2,  // the extra key beside the left Shift on ISO keyboards
};

// The code `offset` places after `first`, for the keys that come in runs:
// OffsetKey(KeyCode::A, 2) is C, OffsetKey(KeyCode::F1, 4) is F5.
constexpr KeyCode OffsetKey(KeyCode first, int offset) {
  return static_cast<KeyCode>(static_cast<int>(first) + offset);
}

// Which keys are down now or were pressed since the previous snapshot, by
// code. A key tapped and released between two snapshots still counts once.
class KeySnapshot {
 public:
  void Set(KeyCode key) { keys_.set(Index(key)); }
  bool Active(KeyCode key) const { return keys_.test(Index(key)); }
  // The system reported user input without saying which key or where (an
  // idle monitor): no key table or pointer tolerance can apply to it.
  void SetUnidentifiedInput() { unidentifiedInput_ = true; }
  bool UnidentifiedInput() const { return unidentifiedInput_; }
  // Adds the keys and the unidentified input of `other`.
  KeySnapshot& operator|=(const KeySnapshot& other) {
    keys_ |= other.keys_;
    unidentifiedInput_ = unidentifiedInput_ || other.unidentifiedInput_;
    return *this;
  }

 private:
  static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
  std::bitset<256> keys_;
  bool unidentifiedInput_ = false;
};

}  // namespace dotwander
