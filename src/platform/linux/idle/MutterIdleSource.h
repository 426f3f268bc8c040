// GNOME's idle time where its Wayland session offers no idle protocol:
// Mutter's idle monitor on the session bus (org.gnome.Mutter.IdleMonitor,
// an idle watch that fires once the user has been idle long enough), and
// GNOME's inhibitions as its own screen shield sees them (see
// GnomeSessionManager.h), on the same connection.
#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <memory>
#include <string>

#include "idle/GnomeSessionManager.h"
#include "idle/IdleSource.h"

namespace dotwander {

class MutterIdleSource final : public IdleSource {
 public:
  // Connects to the session bus; nothing, with the reason in `error`, when
  // the bus cannot be reached or no idle monitor answers on it.
  static std::unique_ptr<MutterIdleSource> Connect(std::string& error);
  ~MutterIdleSource() override;
  MutterIdleSource(const MutterIdleSource&) = delete;
  MutterIdleSource& operator=(const MutterIdleSource&) = delete;

  int FileDescriptor() const override;
  void WatchForIdle(std::uint32_t milliseconds, IdleCountStart start) override;
  bool Inhibited() override;
  Readable HandleArrived() override;

 private:
  explicit MutterIdleSource(SessionBus bus);
  static int OnWatchFired(sd_bus_message* message, void* data, sd_bus_error* error);
  static int OnNameOwnerChanged(sd_bus_message* message, void* data, sd_bus_error* error);
  // Each returns the new watch's id, 0 when the call failed.
  std::uint32_t AddIdleWatch(std::uint64_t milliseconds);
  std::uint32_t AddUserActiveWatch();
  void RemoveWatch(std::uint32_t& id);

  SessionBus bus_;
  sd_bus_slot* firedSlot_ = nullptr;
  sd_bus_slot* ownerSlot_ = nullptr;
  std::uint32_t watchId_ = 0;  // 0: none
  bool fired_ = false;         // the watch fired, not yet handed on
  // While the first period is stretched by the idle time before it: the
  // watch for the next input, which starts the period anew from there.
  std::uint32_t activeWatchId_ = 0;
  std::uint32_t period_ = 0;
  bool monitorGone_ = false;  // the monitor left the bus (GNOME Shell ended)
};

}  // namespace dotwander
