// Which idle source a Linux session gets: the X server's idle time in an
// X11 session; in a Wayland session the compositor's idle notifications,
// or Mutter's idle monitor on the session bus where the compositor (GNOME)
// offers no idle protocol. Kept apart from the connections so that the
// rules can be tested without a desktop.
#pragma once

#include <string>

#include "display/DisplayChoice.h"

namespace dotwander {

// What was found out about the session before choosing.
struct IdleSessionFacts {
  bool waylandSession = false;  // IsNamedWaylandSession
  bool x11Display = false;      // DISPLAY set
  // Globals of the Wayland compositor (false where none was reached).
  bool waylandConnected = false;
  bool extIdleNotifier = false;  // ext_idle_notifier_v1
  bool kdeIdle = false;          // org_kde_kwin_idle
  bool waylandSeat = false;      // a wl_seat to watch
  // org.gnome.Mutter.IdleMonitor has an owner on the session bus.
  bool mutterIdleMonitor = false;
};

enum class IdleSourceKind {
  X11,                // the X server's IDLETIME counter
  WaylandExtIdle,     // ext_idle_notifier_v1
  WaylandKdeIdle,     // org_kde_kwin_idle
  MutterIdleMonitor,  // org.gnome.Mutter.IdleMonitor over D-Bus
  None,               // nothing that can tell: see IdleSourceChoice::reason
};

struct IdleSourceChoice {
  IdleSourceKind kind = IdleSourceKind::None;
  std::string reason;  // for None: why, in words for the user
};

// In a Wayland session the X server (Xwayland) sees only its own clients'
// input, so it never answers there: a compositor's protocol first, then
// Mutter's monitor.
IdleSourceChoice ChooseIdleSource(const IdleSessionFacts& facts);

// Whether the session is a Wayland one (IsWaylandSession) whose compositor
// WAYLAND_DISPLAY names: only then is it the watcher's Wayland session. The
// watcher opens a connection of its own by that name and names its lock
// after it, neither of which a WAYLAND_SOCKET (one connection, no name)
// gives; without the name the X server is what it can watch.
bool IsNamedWaylandSession(const SessionEnvironment& environment);

}  // namespace dotwander
