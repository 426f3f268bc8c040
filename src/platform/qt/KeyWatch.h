// Keys anywhere on the desktop, as the input watch asks about them, without
// grabbing the keyboard: XInput 2 raw key presses on the root window tell
// what was pressed since the last look, the server's key map what is down
// now. Both come as keycodes and are read through a keycode-to-virtual-key
// table that follows the keyboard mapping.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <bitset>
#include <cstdint>

namespace dotwander {

class KeyWatch {
 public:
  KeyWatch(xcb_connection_t* connection, xcb_window_t root);
  ~KeyWatch();
  KeyWatch(const KeyWatch&) = delete;
  KeyWatch& operator=(const KeyWatch&) = delete;

  // Whether key presses are seen: the server has XInput 2 and the key
  // table could be made. Without them a short key press goes unnoticed.
  bool Watching() const { return keySymbols_ != nullptr && xinputOpcode_ != 0; }
  // Takes the raw key presses and keyboard-mapping changes; false for
  // events that are not the watch's.
  bool HandleEvent(const xcb_generic_event_t& event);
  // Reads which keys are down now (one round trip).
  void ReadKeysDown();
  // Down at the last ReadKeysDown() or pressed since the previous question
  // about the same code; asking clears the "pressed" part.
  bool KeyActive(int virtualKey);

 private:
  void RebuildKeycodeTable();

  xcb_connection_t* connection_;
  xcb_key_symbols_t* keySymbols_;
  std::uint8_t xinputOpcode_ = 0;
  std::array<std::uint8_t, 256> virtualKeyOfKeycode_{};
  std::bitset<256> pressedSinceAsked_;  // by virtual-key code
  std::bitset<256> downNow_;            // by virtual-key code
};

}  // namespace dotwander
