// A native window that keeps the compositor's idle time from running out,
// as a video player does on Wayland: an idle inhibitor
// (zwp_idle_inhibit_manager_v1) on its own visible surface. Commands come on
// stdin, one a line; each is answered once the compositor has handled it:
//   release   destroys the inhibitor ("released"); the window stays
// "inhibiting" comes first, once the window is shown with the inhibitor on
// it. It ends at the end of stdin.
//
//   idle_inhibitor
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr int kSide = 64;
constexpr std::uint32_t kColour = 0xff20a040;  // opaque green, ARGB

// Passed to the listeners as their data pointer. A global stays null until the registry announces
// it, which is how main tells what the compositor lacks.
struct Client {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  zwp_idle_inhibit_manager_v1* inhibitManager = nullptr;
  bool configured = false;
};

// Runs once for each announced global and ignores those not needed here. Binding above the
// announced version is a protocol error, so the compositor must offer wl_compositor at version 4
// or later.
void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t /*version*/) {
  auto* client = static_cast<Client*>(data);
  const std::string which = interface;
  if (which == wl_compositor_interface.name) {
    client->compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (which == wl_shm_interface.name) {
    client->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (which == xdg_wm_base_interface.name) {
    client->wmBase =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  } else if (which == zwp_idle_inhibit_manager_v1_interface.name) {
    client->inhibitManager = static_cast<zwp_idle_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
  }
}

// Has to exist though it does nothing: libwayland aborts when an event arrives for a null listener
// entry.
void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

// A client that leaves pings unanswered may be treated as hung by the compositor.
void OnPing(void*, xdg_wm_base* wmBase, std::uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }

// The configure must be acknowledged before the commit that first shows a buffer. Setting the flag
// ends the wait in main; later configures are acknowledged the same way.
void OnSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  static_cast<Client*>(data)->configured = true;
}

// The suggested size is ignored, so the window keeps its kSide square.
void OnToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
// A close request is ignored too, as the end of stdin decides when the program ends.
void OnToplevelClose(void*, xdg_toplevel*) {}

// Returns null when the memory can't be made. The stride is 64 * 4 = 256 bytes and the whole
// buffer 256 * 64 = 16384.
wl_buffer* PlainBuffer(wl_shm* shm) {
  const int stride = kSide * 4;
  const int size = stride * kSide;
  const int fd = memfd_create("idle-inhibitor", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
  void* pixels =
      mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return nullptr;
  auto* words = static_cast<std::uint32_t*>(pixels);
  for (int i = 0; i < kSide * kSide; ++i) words[i] = kColour;
  // The pixels outlive the mapping, because MAP_SHARED wrote them into the memory file that the
  // compositor maps for itself.
  munmap(pixels, static_cast<std::size_t>(size));
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, kSide, kSide, stride, WL_SHM_FORMAT_ARGB8888);
  // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when the
  // request was made, so both can go now.
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

int Fail(const char* why) {
  std::fprintf(stderr, "idle_inhibitor: %s\n", why);
  return 1;
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return Fail("cannot connect to the Wayland compositor");
  Client client;
  const wl_registry_listener registryListener = {OnGlobal, OnGlobalRemove};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registryListener, &client);
  // After this round trip the globals present at the start have all been announced, so a null
  // pointer means not offered.
  wl_display_roundtrip(display);
  if (!client.compositor || !client.shm || !client.wmBase) {
    return Fail("the compositor lacks wl_compositor, wl_shm or xdg_wm_base");
  }
  if (!client.inhibitManager) return Fail("the compositor offers no zwp_idle_inhibit_manager_v1");

  // libwayland keeps the pointer to a listener, not a copy, so these structs must live as long as
  // events are dispatched.
  const xdg_wm_base_listener wmBaseListener = {OnPing};
  xdg_wm_base_add_listener(client.wmBase, &wmBaseListener, &client);
  wl_surface* surface = wl_compositor_create_surface(client.compositor);
  xdg_surface* shellSurface = xdg_wm_base_get_xdg_surface(client.wmBase, surface);
  const xdg_surface_listener surfaceListener = {OnSurfaceConfigure};
  xdg_surface_add_listener(shellSurface, &surfaceListener, &client);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(shellSurface);
  // Bound at version 1: the later events never come.
  const xdg_toplevel_listener toplevelListener = {OnToplevelConfigure, OnToplevelClose, nullptr,
                                                  nullptr};
  xdg_toplevel_add_listener(toplevel, &toplevelListener, &client);
  xdg_toplevel_set_title(toplevel, "idle inhibitor");
  xdg_toplevel_set_app_id(toplevel, "dotwander-e2e-idle-inhibitor");
  zwp_idle_inhibitor_v1* inhibitor =
      zwp_idle_inhibit_manager_v1_create_inhibitor(client.inhibitManager, surface);
  // This first commit must carry no buffer: it asks for the initial configure, and attaching one
  // before that is a protocol error.
  wl_surface_commit(surface);
  while (!client.configured) {
    if (wl_display_dispatch(display) < 0) return Fail("the compositor closed the connection");
  }
  wl_buffer* buffer = PlainBuffer(client.shm);
  if (!buffer) return Fail("cannot make a shared-memory buffer");
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage(surface, 0, 0, kSide, kSide);
  wl_surface_commit(surface);
  // Waits until the compositor has handled the commit, so that "inhibiting" isn't printed too
  // early.
  wl_display_roundtrip(display);
  std::cout << "inhibiting" << std::endl;

  // Answers the compositor's pings while waiting for commands.
  std::string line;
  for (;;) {
    // Sends queued requests, such as the pongs from the last dispatch, before poll sleeps without
    // a time limit.
    wl_display_flush(display);
    pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {wl_display_get_fd(display), POLLIN, 0}};
    // A signal can interrupt poll; the loop then simply waits again.
    if (poll(watched, 2, -1) < 0) continue;
    if (watched[1].revents != 0 && wl_display_dispatch(display) < 0) {
      return Fail("the compositor closed the connection");
    }
    if (watched[0].revents == 0) continue;
    // A closed stdin also wakes poll, and getline then fails and ends the loop.
    if (!std::getline(std::cin, line)) break;
    // A second "release" finds the pointer null and gets the error answer.
    if (line == "release" && inhibitor) {
      zwp_idle_inhibitor_v1_destroy(inhibitor);
      inhibitor = nullptr;
      // The answer must wait for this round trip, or a test could start timing idleness while the
      // inhibitor still holds.
      wl_display_roundtrip(display);
      std::cout << "released" << std::endl;
    } else {
      std::cout << "error unknown command" << std::endl;
    }
  }
  // Still set when stdin ended without a "release".
  if (inhibitor) zwp_idle_inhibitor_v1_destroy(inhibitor);
  wl_display_disconnect(display);
  return 0;
}
