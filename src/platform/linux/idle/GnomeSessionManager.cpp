#include "idle/GnomeSessionManager.h"

#include <cstdint>
#include <cstring>

namespace dotwander {
namespace {

constexpr const char* kSessionManager = "org.gnome.SessionManager";
constexpr const char* kSessionManagerPath = "/org/gnome/SessionManager";
// GsmInhibitorFlag: "inhibit the session being marked as idle".
constexpr std::uint32_t kInhibitIdle = 8;
// A service that hangs must not stop the watcher from ending on a signal
// for long.
constexpr std::uint64_t kCallTimeoutMicroseconds = 2'000'000;

}  // namespace

SessionBus OpenSessionBus(std::string& error) {
  sd_bus* bus = nullptr;
  if (const int r = sd_bus_open_user(&bus); r < 0) {
    error = std::string("cannot connect to the session bus: ") + std::strerror(-r);
    return nullptr;
  }
  sd_bus_set_method_call_timeout(bus, kCallTimeoutMicroseconds);
  return SessionBus(bus);
}

bool GnomeSessionInhibitsIdle(sd_bus* bus) {
  sd_bus_message* reply = nullptr;
  int inhibited = 0;
  if (sd_bus_call_method(bus, kSessionManager, kSessionManagerPath, kSessionManager, "IsInhibited",
                         nullptr, &reply, "u", kInhibitIdle) >= 0) {
    if (sd_bus_message_read(reply, "b", &inhibited) < 0) inhibited = 0;
  }
  sd_bus_message_unref(reply);
  return inhibited != 0;
}

}  // namespace dotwander
