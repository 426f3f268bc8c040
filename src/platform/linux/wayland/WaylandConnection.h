// The ladybugs' own connection to the Wayland compositor (Qt keeps its own
// for the dialog): the globals the compositor announced, binding them, and
// what went wrong when the connection failed.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/DisplayChoice.h"

namespace dotwander {

class WaylandConnection {
 public:
  // Connects to the display named by the environment and reads the globals
  // (one round trip); fills `offer` either way. Nothing when it failed.
  static std::unique_ptr<WaylandConnection> Connect(WaylandOffer& offer);
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  wl_display* Display() const { return display_; }
  // The version the compositor offers of an interface (its first global of
  // that name), 0 when it offers none.
  std::uint32_t OfferedVersion(const std::string& interface) const;
  // Binds the first global of the interface at the highest version both
  // sides know, or returns null when it is not offered.
  void* Bind(const wl_interface& interface, std::uint32_t highestKnown) const;
  // What ended the connection, if it has ended: the compositor's protocol
  // error or the system's reason.
  std::optional<std::string> Failure() const;

 private:
  struct Global {
    std::uint32_t name;
    std::string interface;
    std::uint32_t version;
  };
  explicit WaylandConnection(wl_display* display) : display_(display) {}
  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  std::vector<Global> globals_;
};

}  // namespace dotwander
