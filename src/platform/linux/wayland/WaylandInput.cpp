/*
 * Turns the events of one seat into a pointer position, callbacks for the surface concerned, and
 * snapshots of the keys. The seat's capabilities decide which devices exist, and their listeners
 * are static functions that get the object back through the data pointer. Motion and button events
 * name no surface, so they rely on the one the last enter event recorded. Key changes, from a key
 * event or from gaining the focus, meet in KeyChanged, which looks them up in the table built from
 * the compositor's keymap.
 */
#include "wayland/WaylandInput.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string_view>
#include <utility>

#include "wayland/KeymapKeyCodes.h"

namespace dotwander {
namespace {

// XKB numbers keys 8 above the kernel's codes, which wl_keyboard sends.
constexpr std::uint32_t kXkbKeycodeOffset = 8;

// Fills the listener slots of events that are of no use here, since libwayland aborts when an
// event arrives for a null slot. The template arguments are the event's parameters after the data
// pointer, so that the function's type fits the slot.
template <typename... Args>
void Ignore(void* /*data*/, Args... /*args*/) {}

}  // namespace

WaylandInput::WaylandInput(wl_seat* seat, Callbacks callbacks)
    : seat_(seat), callbacks_(std::move(callbacks)) {
  // Until a keymap has been read, each key translates to None.
  keyCodes_.fill(KeyCode::None);
  // Static because libwayland keeps the pointer to the listener and does not copy the struct.
  static constexpr wl_seat_listener kListener{&WaylandInput::OnCapabilities, &WaylandInput::OnName};
  wl_seat_add_listener(seat_, &kListener, this);
}

WaylandInput::~WaylandInput() {
  ReleasePointer();
  ReleaseKeyboard();
}

void WaylandInput::OnName(void* /*data*/, wl_seat* /*seat*/, const char* /*name*/) {}

void WaylandInput::OnCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  auto& self = *static_cast<WaylandInput*>(data);
  static constexpr wl_pointer_listener kPointer{
      &WaylandInput::OnPointerEnter,
      &WaylandInput::OnPointerLeave,
      &WaylandInput::OnPointerMotion,
      &WaylandInput::OnPointerButton,
      &Ignore<wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t>,  // axis
      &Ignore<wl_pointer*>,                                            // frame
      &Ignore<wl_pointer*, std::uint32_t>,                             // axis_source
      &Ignore<wl_pointer*, std::uint32_t, std::uint32_t>,              // axis_stop
      &Ignore<wl_pointer*, std::uint32_t, std::int32_t>,               // axis_discrete
      &Ignore<wl_pointer*, std::uint32_t, std::int32_t>,               // axis_value120
  };
  static constexpr wl_keyboard_listener kKeyboard{
      &WaylandInput::OnKeymap,
      &WaylandInput::OnKeyboardEnter,
      &WaylandInput::OnKeyboardLeave,
      &WaylandInput::OnKey,
      &Ignore<wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
              std::uint32_t>,                             // modifiers
      &Ignore<wl_keyboard*, std::int32_t, std::int32_t>,  // repeat_info
  };
  // The event carries the full current set, not a change. With 1 (pointer), then 3 (pointer and
  // keyboard), then 2, the pointer is created, then kept while the keyboard is added, then
  // released.
  const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  if (pointer && !self.pointerDevice_) {
    self.pointerDevice_ = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(self.pointerDevice_, &kPointer, &self);
  } else if (!pointer) {
    self.ReleasePointer();
  }
  if (keyboard && !self.keyboardDevice_) {
    self.keyboardDevice_ = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(self.keyboardDevice_, &kKeyboard, &self);
  } else if (!keyboard) {
    self.ReleaseKeyboard();
  }
}

void WaylandInput::ReleasePointer() {
  if (!pointerDevice_) return;
  // The release request tells the compositor that the device is done with; older versions lack it,
  // and there only the client's proxy can be destroyed.
  if (wl_pointer_get_version(pointerDevice_) >= WL_POINTER_RELEASE_SINCE_VERSION) {
    wl_pointer_release(pointerDevice_);
  } else {
    wl_pointer_destroy(pointerDevice_);
  }
  pointerDevice_ = nullptr;
  // No leave event can follow from a released device. The last position is kept.
  pointerSurface_ = nullptr;
}

void WaylandInput::ReleaseKeyboard() {
  if (!keyboardDevice_) return;
  if (wl_keyboard_get_version(keyboardDevice_) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
    wl_keyboard_release(keyboardDevice_);
  } else {
    wl_keyboard_destroy(keyboardDevice_);
  }
  keyboardDevice_ = nullptr;
  keyboardFocused_ = false;
  // The releases of keys still held will not be heard, so they would otherwise stay down.
  keycodesDown_.reset();
}

void WaylandInput::PointerAt(wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
  const std::optional<ScreenPoint> origin = callbacks_.originOf(surface);
  // A surface of unknown place leaves the old position standing and is not reported as moved over.
  if (!origin) return;
  // Surface coordinates are fixed-point in 1/256 steps, and the fraction is dropped: x = 2688 is
  // 10.5, so with an origin at 1920 the result is 1930.
  pointer_ = ScreenPoint{origin->x + wl_fixed_to_int(x), origin->y + wl_fixed_to_int(y)};
  callbacks_.movedOver(surface);
}

void WaylandInput::OnPointerEnter(void* data, wl_pointer* /*pointer*/, std::uint32_t /*serial*/,
                                  wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
  auto& self = *static_cast<WaylandInput*>(data);
  self.pointerSurface_ = surface;
  // The surface is null when it was destroyed here while the event was on its way.
  if (surface) self.PointerAt(surface, x, y);
}

void WaylandInput::OnPointerLeave(void* data, wl_pointer* /*pointer*/, std::uint32_t /*serial*/,
                                  wl_surface* surface) {
  auto& self = *static_cast<WaylandInput*>(data);
  self.pointerSurface_ = nullptr;
  if (surface && self.callbacks_.left) self.callbacks_.left(surface);
}

void WaylandInput::Forget(wl_surface* surface) {
  if (pointerSurface_ == surface) pointerSurface_ = nullptr;
  // Otherwise a first click on a new surface at the same address could complete the old one's
  // double-click.
  if (lastPressSurface_ == surface) lastPressSurface_ = nullptr;
}

void WaylandInput::OnPointerMotion(void* data, wl_pointer* /*pointer*/, std::uint32_t /*time*/,
                                   wl_fixed_t x, wl_fixed_t y) {
  auto& self = *static_cast<WaylandInput*>(data);
  if (self.pointerSurface_) self.PointerAt(self.pointerSurface_, x, y);
}

void WaylandInput::OnPointerButton(void* data, wl_pointer* /*pointer*/, std::uint32_t /*serial*/,
                                   std::uint32_t time, std::uint32_t button, std::uint32_t state) {
  auto& self = *static_cast<WaylandInput*>(data);
  if (button != BTN_LEFT || state != WL_POINTER_BUTTON_STATE_PRESSED || !self.pointerSurface_) {
    return;
  }
  wl_surface* surface = self.pointerSurface_;
  // The unsigned difference survives the wrap of the millisecond clock: a press at 4294967196 and
  // one at 100 are 200 apart. A press too late or on another surface becomes the new first press.
  if (self.lastPressSurface_ == surface &&
      time - self.lastPressTime_ <= self.callbacks_.doubleClickMilliseconds) {
    self.lastPressSurface_ = nullptr;  // a third press starts anew
    self.callbacks_.doubleClicked(surface);
    return;
  }
  self.lastPressSurface_ = surface;
  self.lastPressTime_ = time;
}

void WaylandInput::OnKeymap(void* data, wl_keyboard* /*keyboard*/, std::uint32_t format,
                            std::int32_t fd, std::uint32_t size) {
  auto& self = *static_cast<WaylandInput*>(data);
  // An empty mapping would fail. When the keymap can't be read, the previous table stays in use.
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text != MAP_FAILED) {
      self.keyCodes_ = KeycodeTableOfKeymap(std::string_view(static_cast<const char*>(text), size));
      munmap(text, size);
    }
  }
  // The descriptor belongs to the receiver, so it is closed on each path, or every keymap event
  // would leak one.
  close(fd);
}

void WaylandInput::OnKeyboardEnter(void* data, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/,
                                   wl_surface* /*surface*/, wl_array* keys) {
  auto& self = *static_cast<WaylandInput*>(data);
  self.keyboardFocused_ = true;
  // The event lists all the keys held at this moment, so the set is rebuilt from it.
  self.keycodesDown_.reset();
  const auto* key = static_cast<const std::uint32_t*>(keys->data);
  for (std::size_t i = 0; i < keys->size / sizeof(std::uint32_t); ++i)
    self.KeyChanged(key[i], true);
}

void WaylandInput::OnKeyboardLeave(void* data, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/,
                                   wl_surface* /*surface*/) {
  auto& self = *static_cast<WaylandInput*>(data);
  self.keyboardFocused_ = false;
  // Releases are no longer heard: no key counts as down.
  self.keycodesDown_.reset();
}

void WaylandInput::OnKey(void* data, wl_keyboard* /*keyboard*/, std::uint32_t /*serial*/,
                         std::uint32_t /*time*/, std::uint32_t key, std::uint32_t state) {
  static_cast<WaylandInput*>(data)->KeyChanged(key, state == WL_KEYBOARD_KEY_STATE_PRESSED);
}

void WaylandInput::KeyChanged(std::uint32_t evdevKey, bool down) {
  const std::uint32_t keycode = evdevKey + kXkbKeycodeOffset;
  // The table and the set of keys down are indexed by XKB keycode (kernel code 30 becomes 38);
  // codes beyond the table are dropped.
  if (keycode >= keyCodes_.size()) return;
  keycodesDown_.set(keycode, down);
  // Recorded at the press itself, so that a key released again before the next snapshot still
  // appears in it.
  if (down) recorder_.Pressed(keyCodes_[keycode]);
}

KeySnapshot WaylandInput::TakeKeySnapshot() {
  // Held keys are stored as keycodes and translated only here, so they follow a keymap that
  // changed meanwhile.
  return recorder_.Take(KeysDown(keycodesDown_, keyCodes_));
}

}  // namespace dotwander
