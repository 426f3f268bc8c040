// A virtual keyboard and a virtual pointer on a Wayland compositor's seat
// for the end-to-end tests, kept open for the whole test so that no press is
// lost while the compositor learns of a new device (a keyboard that exists
// only for one key, as with wtype, can lose it). Commands come on stdin, one
// a line; each is answered "ok" once the compositor has handled it (a round
// trip), or "error <why>":
//   key COMBO...        press and release each: "a", "Escape", "ctrl+a"
//   press KEY / release KEY
//   move DX DY          the pointer by exact pixel amounts
//   moveto X Y          the pointer to a pixel of the output (extent WIDTH x HEIGHT)
//   click BUTTON [N]    left, right or middle, N times 60 ms apart
//   down BUTTON / up BUTTON
// "ready" comes first, when both devices exist and the keymap is known.
//
//   wayland_input WIDTH HEIGHT
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
  wl_seat* seat = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
  zwlr_virtual_pointer_manager_v1* pointers = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
  auto* globals = static_cast<Globals*>(data);
  const std::string which = interface;
  if (which == wl_seat_interface.name && !globals->seat) {
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (which == zwp_virtual_keyboard_manager_v1_interface.name) {
    globals->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  } else if (which == zwlr_virtual_pointer_manager_v1_interface.name) {
    globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

std::uint32_t NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The US keymap the compositor is given, and the keys that type each keysym.
class Keymap {
 public:
  bool Load() {
    context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context_) return false;
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    keymap_.reset(xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap_) return false;
    state_.reset(xkb_state_new(keymap_.get()));
    return state_ != nullptr;
  }

  // A sealed memory file holding the keymap's text, as the protocol wants.
  std::optional<std::pair<int, std::uint32_t>> File() const {
    std::unique_ptr<char, decltype(&std::free)> text(
        xkb_keymap_get_as_string(keymap_.get(), XKB_KEYMAP_FORMAT_TEXT_V1), &std::free);
    if (!text) return std::nullopt;
    const std::size_t size = std::strlen(text.get()) + 1;
    const int fd = memfd_create("wayland_input-keymap", MFD_CLOEXEC);
    if (fd < 0) return std::nullopt;
    if (write(fd, text.get(), size) != static_cast<ssize_t>(size)) {
      close(fd);
      return std::nullopt;
    }
    return std::make_pair(fd, static_cast<std::uint32_t>(size));
  }

  // The key (an xkb keycode) typing `name` and whether it needs Shift.
  std::optional<std::pair<xkb_keycode_t, bool>> Find(const std::string& name) const {
    const xkb_keysym_t wanted = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (wanted == XKB_KEY_NoSymbol) return std::nullopt;
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_.get());
         code <= xkb_keymap_max_keycode(keymap_.get()); ++code) {
      for (xkb_level_index_t level = 0; level < 2; ++level) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap_.get(), code, 0, level, &syms);
        if (count == 1 && syms[0] == wanted) return std::make_pair(code, level == 1);
      }
    }
    return std::nullopt;
  }

  // Follows a key change; true when the modifiers changed.
  bool Update(xkb_keycode_t code, bool down) {
    const auto changed = xkb_state_update_key(state_.get(), code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    return (changed & (XKB_STATE_MODS_DEPRESSED | XKB_STATE_MODS_LATCHED | XKB_STATE_MODS_LOCKED |
                       XKB_STATE_LAYOUT_EFFECTIVE)) != 0;
  }

  xkb_mod_mask_t Mods(xkb_state_component which) const {
    return xkb_state_serialize_mods(state_.get(), which);
  }
  xkb_layout_index_t Layout() const {
    return xkb_state_serialize_layout(state_.get(), XKB_STATE_LAYOUT_EFFECTIVE);
  }

 private:
  struct ContextFree {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
  };
  struct KeymapFree {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
  };
  struct StateFree {
    void operator()(xkb_state* s) const { xkb_state_unref(s); }
  };
  std::unique_ptr<xkb_context, ContextFree> context_;
  std::unique_ptr<xkb_keymap, KeymapFree> keymap_;
  std::unique_ptr<xkb_state, StateFree> state_;
};

class Devices {
 public:
  Devices(wl_display* display, zwp_virtual_keyboard_v1* keyboard, zwlr_virtual_pointer_v1* pointer,
          Keymap& keymap, std::uint32_t width, std::uint32_t height)
      : display_(display),
        keyboard_(keyboard),
        pointer_(pointer),
        keymap_(keymap),
        width_(width),
        height_(height) {}

  // Runs one command line; an empty string when it went well.
  std::string Run(const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    std::vector<std::string> args;
    for (std::string word; words >> word;) args.push_back(word);
    if (verb == "key") {
      for (const std::string& combo : args) {
        if (std::string error = Combo(combo); !error.empty()) return error;
      }
      return {};
    }
    if ((verb == "press" || verb == "release") && args.size() == 1) {
      const auto key = keymap_.Find(args[0]);
      if (!key) return "no key types " + args[0];
      Key(key->first, verb == "press");
      return {};
    }
    if (verb == "move" && args.size() == 2) {
      zwlr_virtual_pointer_v1_motion(pointer_, NowMs(), wl_fixed_from_int(std::stoi(args[0])),
                                     wl_fixed_from_int(std::stoi(args[1])));
      zwlr_virtual_pointer_v1_frame(pointer_);
      return {};
    }
    if (verb == "moveto" && args.size() == 2) {
      zwlr_virtual_pointer_v1_motion_absolute(
          pointer_, NowMs(), static_cast<std::uint32_t>(std::stoi(args[0])),
          static_cast<std::uint32_t>(std::stoi(args[1])), width_, height_);
      zwlr_virtual_pointer_v1_frame(pointer_);
      return {};
    }
    if ((verb == "click" && (args.size() == 1 || args.size() == 2)) ||
        ((verb == "down" || verb == "up") && args.size() == 1)) {
      const std::optional<std::uint32_t> button = Button(args[0]);
      if (!button) return "no button " + args[0];
      if (verb != "click") {
        Press(*button, verb == "down");
        return {};
      }
      const int times = args.size() == 2 ? std::stoi(args[1]) : 1;
      for (int i = 0; i < times; ++i) {
        if (i > 0) Pause(60);
        Press(*button, true);
        Press(*button, false);
      }
      return {};
    }
    return "cannot read: " + line;
  }

 private:
  static std::optional<std::uint32_t> Button(const std::string& name) {
    if (name == "left") return BTN_LEFT;
    if (name == "right") return BTN_RIGHT;
    if (name == "middle") return BTN_MIDDLE;
    return std::nullopt;
  }

  // Each key reaches the compositor before the next one is sent, so that
  // key repeat or coalescing cannot change what the client sees.
  void Pause(int ms) {
    wl_display_roundtrip(display_);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  void Press(std::uint32_t button, bool down) {
    zwlr_virtual_pointer_v1_button(
        pointer_, NowMs(), button,
        down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer_);
  }

  std::string Combo(const std::string& combo) {
    // "ctrl+shift+a": modifiers held while the last part is typed.
    std::vector<std::string> parts;
    std::istringstream split(combo);
    for (std::string part; std::getline(split, part, '+');) parts.push_back(Modifier(part));
    if (parts.empty()) return "empty key";
    std::vector<xkb_keycode_t> held;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
      const auto modifier = keymap_.Find(parts[i]);
      if (!modifier) return "no key types " + parts[i];
      held.push_back(modifier->first);
    }
    const auto key = keymap_.Find(parts.back());
    if (!key) return "no key types " + parts.back();
    if (key->second) held.push_back(keymap_.Find("Shift_L")->first);
    for (xkb_keycode_t code : held) Key(code, true);
    Key(key->first, true);
    Key(key->first, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it) Key(*it, false);
    Pause(30);
    return {};
  }

  static std::string Modifier(const std::string& part) {
    if (part == "ctrl") return "Control_L";
    if (part == "shift") return "Shift_L";
    if (part == "alt") return "Alt_L";
    if (part == "super") return "Super_L";
    return part;
  }

  void Key(xkb_keycode_t code, bool down) {
    // Wayland key codes are evdev codes: the xkb code less 8.
    zwp_virtual_keyboard_v1_key(
        keyboard_, NowMs(), code - 8,
        down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    if (keymap_.Update(code, down)) {
      zwp_virtual_keyboard_v1_modifiers(keyboard_, keymap_.Mods(XKB_STATE_MODS_DEPRESSED),
                                        keymap_.Mods(XKB_STATE_MODS_LATCHED),
                                        keymap_.Mods(XKB_STATE_MODS_LOCKED), keymap_.Layout());
    }
    wl_display_roundtrip(display_);
  }

  wl_display* display_;
  zwp_virtual_keyboard_v1* keyboard_;
  zwlr_virtual_pointer_v1* pointer_;
  Keymap& keymap_;
  std::uint32_t width_;
  std::uint32_t height_;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "wayland_input: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: wayland_input WIDTH HEIGHT");
  const auto width = static_cast<std::uint32_t>(std::atoi(argv[1]));
  const auto height = static_cast<std::uint32_t>(std::atoi(argv[2]));
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return Fail("cannot connect to the Wayland display");
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  wl_display_roundtrip(display);
  if (!globals.seat || !globals.keyboards || !globals.pointers) {
    return Fail("the compositor offers no seat, virtual keyboard or virtual pointer");
  }
  Keymap keymap;
  if (!keymap.Load()) return Fail("cannot compile the keymap");
  const auto file = keymap.File();
  if (!file) return Fail("cannot write the keymap");
  zwp_virtual_keyboard_v1* keyboard =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.keyboards, globals.seat);
  zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file->first,
                                 file->second);
  close(file->first);
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers, globals.seat);
  if (wl_display_roundtrip(display) < 0) return Fail("the compositor refused the devices");

  Devices devices(display, keyboard, pointer, keymap, width, height);
  std::cout << "ready" << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
    if (line.empty()) continue;
    std::string error;
    try {
      error = devices.Run(line);
    } catch (const std::exception&) {
      error = "cannot read: " + line;
    }
    if (wl_display_roundtrip(display) < 0) return Fail("lost the Wayland display");
    std::cout << (error.empty() ? "ok" : "error " + error) << std::endl;
  }
  zwp_virtual_keyboard_v1_destroy(keyboard);
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
