#include "idle/IdleSourceChoice.h"

#include <string_view>

namespace dotwander {

bool IsWaylandSession(const char* waylandDisplay, const char* sessionType) {
  if (!waylandDisplay || !*waylandDisplay) return false;
  return !sessionType || std::string_view(sessionType) != "x11";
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
  if (facts.mutterIdleMonitor) return {IdleSourceKind::MutterIdleMonitor, {}};
  if (!facts.waylandConnected) {
    return {IdleSourceKind::None, "cannot connect to the Wayland compositor"};
  }
  if (!facts.waylandSeat && (facts.extIdleNotifier || facts.kdeIdle)) {
    return {IdleSourceKind::None, "the Wayland compositor offers no seat to watch"};
  }
  return {IdleSourceKind::None,
          "the Wayland compositor offers no idle notification (ext-idle-notify-v1 or "
          "org_kde_kwin_idle) and no GNOME idle monitor (org.gnome.Mutter.IdleMonitor) "
          "answers on the session bus"};
}

}  // namespace dotwander
