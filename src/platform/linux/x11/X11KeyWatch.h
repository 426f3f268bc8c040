// Keys anywhere on the desktop, as the input watch looks at them: XInput 2
// raw key presses on the root window (while run mode holds the keyboard,
// the grab's key presses; see X11KeyboardGrab) tell what was pressed since
// the last snapshot, the server's key map what is down now. Both come as
// keycodes and are read through a keycode-to-key-code table that follows
// the keyboard mapping.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>

#include "KeyCode.h"
#include "display/KeySnapshotRecorder.h"
#include "display/KeysymKeyCodes.h"

namespace dotwander {

class X11KeyWatch {
 public:
  X11KeyWatch(xcb_connection_t* connection, xcb_window_t root);
  ~X11KeyWatch();
  X11KeyWatch(const X11KeyWatch&) = delete;
  X11KeyWatch& operator=(const X11KeyWatch&) = delete;

  // Whether key presses are seen: the server has XInput 2 and the key
  // table could be made. Without them a short key press goes unnoticed.
  bool Watching() const { return keySymbols_ != nullptr && xinputOpcode_ != 0; }
  // Takes the raw key presses, the key events of a keyboard grab on the
  // watch's connection and keyboard-mapping changes; false for events that
  // are not the watch's.
  bool HandleEvent(const xcb_generic_event_t& event);
  // Reads which keys are down now (one round trip).
  void ReadKeysDown();
  // The keys down at the last ReadKeysDown() or pressed since the previous
  // snapshot; starts the next "pressed since".
  KeySnapshot TakeSnapshot();

 private:
  void RebuildKeycodeTable();

  xcb_connection_t* connection_;
  xcb_key_symbols_t* keySymbols_;
  std::uint8_t xinputOpcode_ = 0;
  KeycodeTable keyCodeOfKeycode_{};
  KeySnapshotRecorder recorder_;
  KeySnapshot downNow_;
};

}  // namespace dotwander
