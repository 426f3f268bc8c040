#include "wayland/WaylandConnection.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dotwander {

std::unique_ptr<WaylandConnection> WaylandConnection::Connect(WaylandOffer& offer) {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    const int error = errno;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    offer.connectionError =
        "\"" + std::string(name && *name ? name : "wayland-0") + "\": " + std::strerror(error);
    return nullptr;
  }
  std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display));
  static constexpr wl_registry_listener kListener{&WaylandConnection::OnGlobal,
                                                  &WaylandConnection::OnGlobalRemove};
  connection->registry_ = wl_display_get_registry(display);
  wl_registry_add_listener(connection->registry_, &kListener, connection.get());
  if (wl_display_roundtrip(display) < 0) {
    offer.connectionError = connection->Failure().value_or("the connection failed");
    return nullptr;
  }
  offer.connected = true;
  offer.layerShellVersion = connection->OfferedVersion("zwlr_layer_shell_v1");
  return connection;
}

WaylandConnection::~WaylandConnection() {
  if (registry_) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

void WaylandConnection::OnGlobal(void* data, wl_registry* /*registry*/, std::uint32_t name,
                                 const char* interface, std::uint32_t version) {
  static_cast<WaylandConnection*>(data)->globals_.push_back({name, interface, version});
}

void WaylandConnection::OnGlobalRemove(void* data, wl_registry* /*registry*/, std::uint32_t name) {
  auto& globals = static_cast<WaylandConnection*>(data)->globals_;
  std::erase_if(globals, [name](const Global& global) { return global.name == name; });
}

std::uint32_t WaylandConnection::OfferedVersion(const std::string& interface) const {
  const auto found = std::find_if(globals_.begin(), globals_.end(), [&](const Global& global) {
    return global.interface == interface;
  });
  return found == globals_.end() ? 0 : found->version;
}

void* WaylandConnection::Bind(const wl_interface& interface, std::uint32_t highestKnown) const {
  const auto found = std::find_if(globals_.begin(), globals_.end(), [&](const Global& global) {
    return global.interface == interface.name;
  });
  if (found == globals_.end()) return nullptr;
  return wl_registry_bind(registry_, found->name, &interface,
                          std::min(found->version, highestKnown));
}

std::optional<std::string> WaylandConnection::Failure() const {
  const int error = wl_display_get_error(display_);
  if (error == 0) return std::nullopt;
  if (error == EPROTO) {
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
    return "The Wayland compositor reported a protocol error (" +
           std::string(interface ? interface->name : "unknown interface") + "#" +
           std::to_string(id) + ", code " + std::to_string(code) + ") and closed the connection";
  }
  return std::string("The connection to the Wayland compositor was lost: ") + std::strerror(error);
}

}  // namespace dotwander
