// The seat's pointer and keyboard as the Wayland platform sees them: a
// client hears of them only over its own surfaces and with the keyboard
// focus. Pointer events over a ladybug go to that ladybug; the position,
// in output coordinates, and the keys serve the input watch, which gives the
// program the focus over the whole output while run mode lasts.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "KeyCode.h"
#include "display/KeySnapshotRecorder.h"
#include "display/KeysymKeyCodes.h"
#include "platform.h"

namespace dotwander {

class WaylandInput {
 public:
  struct Callbacks {
    // Where the surface's top-left corner lies on the output, if it is one
    // of ours whose place is known.
    std::function<std::optional<ScreenPoint>(wl_surface*)> originOf;
    std::function<void(wl_surface*)> movedOver;
    // The pointer left the surface (for a surface of ours or another).
    std::function<void(wl_surface*)> left;
    std::function<void(wl_surface*)> doubleClicked;
    // Two presses of the left button on one surface this close together.
    std::uint32_t doubleClickMilliseconds = 400;
  };
  WaylandInput(wl_seat* seat, Callbacks callbacks);
  ~WaylandInput();
  WaylandInput(const WaylandInput&) = delete;
  WaylandInput& operator=(const WaylandInput&) = delete;

  // The pointer's last reported place on the output; nothing before the
  // compositor first reported it.
  std::optional<ScreenPoint> Pointer() const { return pointer_; }
  // Whether the pointer is on this surface now.
  bool PointerOn(wl_surface* surface) const { return pointerSurface_ == surface; }
  wl_surface* PointerSurface() const { return pointerSurface_; }
  // The surface is about to be destroyed: the compositor will not say the
  // pointer left it, and its address may serve a new surface.
  void Forget(wl_surface* surface);
  bool KeyboardFocused() const { return keyboardFocused_; }
  bool HasPointer() const { return pointerDevice_ != nullptr; }
  // Keys down now or pressed since the previous snapshot.
  KeySnapshot TakeKeySnapshot();

 private:
  static void OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
  static void OnName(void* data, wl_seat* seat, const char* name);
  static void OnPointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial,
                             wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
  static void OnPointerLeave(void* data, wl_pointer* pointer, std::uint32_t serial,
                             wl_surface* surface);
  static void OnPointerMotion(void* data, wl_pointer* pointer, std::uint32_t time, wl_fixed_t x,
                              wl_fixed_t y);
  static void OnPointerButton(void* data, wl_pointer* pointer, std::uint32_t serial,
                              std::uint32_t time, std::uint32_t button, std::uint32_t state);
  static void OnKeymap(void* data, wl_keyboard* keyboard, std::uint32_t format, std::int32_t fd,
                       std::uint32_t size);
  static void OnKeyboardEnter(void* data, wl_keyboard* keyboard, std::uint32_t serial,
                              wl_surface* surface, wl_array* keys);
  static void OnKeyboardLeave(void* data, wl_keyboard* keyboard, std::uint32_t serial,
                              wl_surface* surface);
  static void OnKey(void* data, wl_keyboard* keyboard, std::uint32_t serial, std::uint32_t time,
                    std::uint32_t key, std::uint32_t state);
  void PointerAt(wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
  void KeyChanged(std::uint32_t evdevKey, bool down);
  void ReleasePointer();
  void ReleaseKeyboard();

  wl_seat* seat_;
  Callbacks callbacks_;
  wl_pointer* pointerDevice_ = nullptr;
  wl_keyboard* keyboardDevice_ = nullptr;
  wl_surface* pointerSurface_ = nullptr;
  std::optional<ScreenPoint> pointer_;
  // The last press of the left button, for telling a double-click.
  wl_surface* lastPressSurface_ = nullptr;
  std::uint32_t lastPressTime_ = 0;

  KeycodeTable keyCodes_{};
  KeycodesDown keycodesDown_;
  KeySnapshotRecorder recorder_;
  bool keyboardFocused_ = false;
};

}  // namespace dotwander
