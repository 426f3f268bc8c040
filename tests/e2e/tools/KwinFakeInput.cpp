// Keys and pointer moves on KWin's seat for the end-to-end tests, through
// KWin's fake input protocol (KWin has no virtual keyboard or pointer
// protocol). One connection is kept open for the whole test. Commands come
// on stdin, one a line; each is answered "ok" once KWin has handled it (a
// round trip), or "error <why>":
//   key CODE...      press and release each evdev key code (30 is "a")
//   move DX DY       the pointer by exact amounts of logical pixels
//   moveto X Y       the pointer to a point of the layout, in logical pixels
// "ready" comes first, once KWin has accepted the client.
//
//   kwin_fake_input
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fake-input-client-protocol.h"

namespace {

constexpr std::uint32_t kWantedVersion = 4;  // keyboard_key came with 4

struct Globals {
  org_kde_kwin_fake_input* fakeInput = nullptr;
  std::uint32_t version = 0;
};

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
  auto* globals = static_cast<Globals*>(data);
  if (std::string(interface) == org_kde_kwin_fake_input_interface.name && !globals->fakeInput) {
    globals->version = std::min(version, kWantedVersion);
    globals->fakeInput = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, globals->version));
  }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// Runs one command line; an empty string when it went well.
std::string Run(wl_display* display, org_kde_kwin_fake_input* input, const std::string& line) {
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  std::vector<int> args;
  for (int value = 0; words >> value;) args.push_back(value);
  if (!words.eof()) return "cannot read: " + line;
  if (verb == "key" && !args.empty()) {
    for (const int code : args) {
      org_kde_kwin_fake_input_keyboard_key(input, static_cast<std::uint32_t>(code),
                                           WL_KEYBOARD_KEY_STATE_PRESSED);
      org_kde_kwin_fake_input_keyboard_key(input, static_cast<std::uint32_t>(code),
                                           WL_KEYBOARD_KEY_STATE_RELEASED);
      // Each key reaches KWin before the next, so that no repeat or
      // coalescing changes what the client sees.
      wl_display_roundtrip(display);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return {};
  }
  if (verb == "move" && args.size() == 2) {
    org_kde_kwin_fake_input_pointer_motion(input, wl_fixed_from_int(args[0]),
                                           wl_fixed_from_int(args[1]));
    return {};
  }
  if (verb == "moveto" && args.size() == 2) {
    org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_int(args[0]),
                                                    wl_fixed_from_int(args[1]));
    return {};
  }
  return "cannot read: " + line;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "kwin_fake_input: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return Fail("cannot connect to the Wayland display");
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  wl_display_roundtrip(display);
  if (!globals.fakeInput) return Fail("the compositor offers no org_kde_kwin_fake_input");
  if (globals.version < kWantedVersion) return Fail("the compositor's fake input has no keys");
  org_kde_kwin_fake_input_authenticate(globals.fakeInput, "dotwander tests", "end-to-end tests");
  if (wl_display_roundtrip(display) < 0) return Fail("the compositor refused fake input");

  std::cout << "ready" << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
    if (line.empty()) continue;
    const std::string error = Run(display, globals.fakeInput, line);
    if (wl_display_roundtrip(display) < 0) return Fail("lost the Wayland display");
    std::cout << (error.empty() ? "ok" : "error " + error) << std::endl;
  }
  org_kde_kwin_fake_input_destroy(globals.fakeInput);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
