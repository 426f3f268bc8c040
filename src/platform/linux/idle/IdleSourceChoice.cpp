/*
 * Turns facts gathered beforehand into one idle source, or into a reason why there is none. The
 * tests run in order of preference, and the reasons at the end rely on every usable source having
 * been ruled out above them.
 */
#include "idle/IdleSourceChoice.h"

#include "gnome/MutterIdleMonitorNames.h"

namespace dotwander {

bool IsNamedWaylandSession(const SessionEnvironment& environment) {
  // A variable set to nothing counts as unset.
  const char* display = environment.waylandDisplay;
  return IsWaylandSession(environment) && display && *display;
}

IdleSourceChoice ChooseIdleSource(const IdleSessionFacts& facts) {
  if (!facts.waylandSession) {
    if (facts.x11Display) return {IdleSourceKind::X11, {}};
    return {IdleSourceKind::None, "no desktop session: neither WAYLAND_DISPLAY nor DISPLAY is set"};
  }
  if (facts.waylandConnected && facts.waylandSeat) {
    if (facts.extIdleNotifier) return {IdleSourceKind::WaylandExtIdle, {}};
    if (facts.kdeIdle) return {IdleSourceKind::WaylandKdeIdle, {}};
  }
  // Also reached when the compositor could not be connected to, or has a protocol but no seat: the
  // monitor needs neither.
  if (facts.mutterIdleMonitor) return {IdleSourceKind::MutterIdleMonitor, {}};
  if (!facts.waylandConnected) {
    return {IdleSourceKind::None, "cannot connect to the Wayland compositor"};
  }
  if (!facts.waylandSeat && (facts.extIdleNotifier || facts.kdeIdle)) {
    return {IdleSourceKind::None, "the Wayland compositor offers no seat to watch"};
  }
  return {IdleSourceKind::None,
          std::string("the Wayland compositor offers no idle notification (ext-idle-notify-v1 or "
                      "org_kde_kwin_idle) and no GNOME idle monitor (") +
              mutter_idle_monitor::kService + ") answers on the session bus"};
}

}  // namespace dotwander
