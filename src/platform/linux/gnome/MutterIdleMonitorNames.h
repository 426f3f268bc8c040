// GNOME's idle monitor on the session bus, as Mutter publishes it: the idle
// watcher asks it over sd-bus, run mode's input watch over QtDBus.
#pragma once

namespace dotwander::mutter_idle_monitor {

inline constexpr const char* kService = "org.gnome.Mutter.IdleMonitor";
// The monitor of every input of the session.
inline constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
inline constexpr const char* kInterface = "org.gnome.Mutter.IdleMonitor";

// Methods.
inline constexpr const char* kAddIdleWatch = "AddIdleWatch";              // (t) -> u
inline constexpr const char* kAddUserActiveWatch = "AddUserActiveWatch";  // () -> u
inline constexpr const char* kRemoveWatch = "RemoveWatch";                // (u)
inline constexpr const char* kGetIdletime = "GetIdletime";                // () -> t
// Signal: a watch's id, once its time is reached or the user is back.
inline constexpr const char* kWatchFired = "WatchFired";  // (u)

}  // namespace dotwander::mutter_idle_monitor
