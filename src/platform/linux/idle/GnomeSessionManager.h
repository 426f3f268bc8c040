// GNOME's session manager on the session bus, as GNOME's own screen shield
// sees it: whether something inhibits the session's going idle
// (IsInhibited with the idle flag; video players ask the session manager
// directly or through the portal, and Mutter passes Wayland idle inhibitors
// on to it). Asked by every idle source of a desktop that may be GNOME's,
// over sd-bus, since the watcher's loop is poll() and holds no Qt objects.
#pragma once

#include <systemd/sd-bus.h>

#include <memory>
#include <string>

namespace dotwander {

struct SessionBusCloser {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using SessionBus = std::unique_ptr<sd_bus, SessionBusCloser>;

// The user's session bus, its calls bounded in time; nothing, with the
// reason in `error`, when it cannot be reached.
SessionBus OpenSessionBus(std::string& error);

// Whether GNOME's session manager inhibits idleness now; false where no
// session manager answers (another desktop, GNOME Shell alone, a test).
bool GnomeSessionInhibitsIdle(sd_bus* bus);

}  // namespace dotwander
