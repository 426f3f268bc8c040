#include "idle/MutterIdleSource.h"

#include <systemd/sd-bus.h>

#include <cstring>
#include <utility>

#include "gnome/MutterIdleMonitorNames.h"
#include "idle/GnomeSessionManager.h"

namespace dotwander {
namespace {

namespace monitor = mutter_idle_monitor;

std::string Describe(const sd_bus_error& error, int code) {
  if (error.message) return error.message;
  return std::strerror(-code);
}

}  // namespace

std::unique_ptr<MutterIdleSource> MutterIdleSource::Connect(std::string& error) {
  SessionBus opened = OpenSessionBus(error);
  if (!opened) return nullptr;
  sd_bus* bus = opened.get();
  std::unique_ptr<MutterIdleSource> source(new MutterIdleSource(std::move(opened)));

  sd_bus_error callError = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "NameHasOwner", &callError, &reply, "s",
                             monitor::kService);
  int hasOwner = 0;
  if (r >= 0) r = sd_bus_message_read(reply, "b", &hasOwner);
  sd_bus_message_unref(reply);
  if (r < 0) {
    error = "cannot ask the session bus for GNOME's idle monitor: " + Describe(callError, r);
    sd_bus_error_free(&callError);
    return nullptr;
  }
  if (!hasOwner) {
    error = std::string("no GNOME idle monitor (") + monitor::kService + ") on the session bus";
    return nullptr;
  }
  // No sender in the match: sd-bus compares it with the unique name the
  // signal carries, never the well-known one. The watch id tells ours.
  r = sd_bus_match_signal(bus, &source->firedSlot_, nullptr, monitor::kPath, monitor::kInterface,
                          monitor::kWatchFired, &MutterIdleSource::OnWatchFired, source.get());
  if (r >= 0) {
    r = sd_bus_match_signal(bus, &source->ownerSlot_, "org.freedesktop.DBus",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                            &MutterIdleSource::OnNameOwnerChanged, source.get());
  }
  if (r < 0) {
    error = std::string("cannot listen to GNOME's idle monitor: ") + std::strerror(-r);
    return nullptr;
  }
  return source;
}

MutterIdleSource::MutterIdleSource(SessionBus bus) : bus_(std::move(bus)) {}

MutterIdleSource::~MutterIdleSource() {
  sd_bus_slot_unref(firedSlot_);
  sd_bus_slot_unref(ownerSlot_);
}

int MutterIdleSource::OnWatchFired(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* self = static_cast<MutterIdleSource*>(data);
  std::uint32_t id = 0;
  if (sd_bus_message_read(message, "u", &id) < 0 || id == 0) return 0;
  if (id == self->watchId_) self->fired_ = true;
  if (id == self->activeWatchId_) {
    // Input came: from here the period counts from the last input, as every
    // later one does. (A user-active watch fires once and is gone.)
    self->activeWatchId_ = 0;
    self->RemoveWatch(self->watchId_);
    self->fired_ = false;
    self->watchId_ = self->AddIdleWatch(self->period_);
  }
  return 0;
}

int MutterIdleSource::OnNameOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
  const char* name = nullptr;
  const char* oldOwner = nullptr;
  const char* newOwner = nullptr;
  if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) >= 0 &&
      std::strcmp(name, monitor::kService) == 0 && (!newOwner || !*newOwner)) {
    static_cast<MutterIdleSource*>(data)->monitorGone_ = true;
  }
  return 0;
}

int MutterIdleSource::FileDescriptor() const { return sd_bus_get_fd(bus_.get()); }

std::uint32_t MutterIdleSource::AddIdleWatch(std::uint64_t milliseconds) {
  sd_bus_message* reply = nullptr;
  std::uint32_t id = 0;
  if (sd_bus_call_method(bus_.get(), monitor::kService, monitor::kPath, monitor::kInterface,
                         monitor::kAddIdleWatch, nullptr, &reply, "t", milliseconds) >= 0) {
    sd_bus_message_read(reply, "u", &id);
  }
  sd_bus_message_unref(reply);
  return id;
}

std::uint32_t MutterIdleSource::AddUserActiveWatch() {
  sd_bus_message* reply = nullptr;
  std::uint32_t id = 0;
  if (sd_bus_call_method(bus_.get(), monitor::kService, monitor::kPath, monitor::kInterface,
                         monitor::kAddUserActiveWatch, nullptr, &reply, "") >= 0) {
    sd_bus_message_read(reply, "u", &id);
  }
  sd_bus_message_unref(reply);
  return id;
}

void MutterIdleSource::RemoveWatch(std::uint32_t& id) {
  if (id != 0) {
    sd_bus_call_method(bus_.get(), monitor::kService, monitor::kPath, monitor::kInterface,
                       monitor::kRemoveWatch, nullptr, nullptr, "u", id);
  }
  id = 0;
}

void MutterIdleSource::WatchForIdle(std::uint32_t milliseconds, IdleCountStart start) {
  RemoveWatch(watchId_);
  RemoveWatch(activeWatchId_);
  fired_ = false;
  period_ = milliseconds;
  // An idle watch fires when the time since the last input reaches its
  // interval: counted from now, the idle time so far is added, and the
  // next input, should it come first, starts the period anew. The input
  // watch is set before the idle time is read, so that no input falls
  // between the two.
  std::uint64_t interval = milliseconds;
  if (start == IdleCountStart::Now) {
    activeWatchId_ = AddUserActiveWatch();
    sd_bus_message* reply = nullptr;
    std::uint64_t idle = 0;
    if (sd_bus_call_method(bus_.get(), monitor::kService, monitor::kPath, monitor::kInterface,
                           monitor::kGetIdletime, nullptr, &reply, "") >= 0) {
      sd_bus_message_read(reply, "t", &idle);
    }
    sd_bus_message_unref(reply);
    interval += idle;
    if (idle == 0) RemoveWatch(activeWatchId_);
  }
  // A failed call leaves no watch: the monitor's leaving, which follows,
  // is what is reported.
  watchId_ = AddIdleWatch(interval);
}

bool MutterIdleSource::Inhibited() { return GnomeSessionInhibitsIdle(bus_.get()); }

IdleSource::Readable MutterIdleSource::HandleArrived() {
  for (;;) {
    const int r = sd_bus_process(bus_.get(), nullptr);
    if (r < 0) return Readable::Lost;
    if (r == 0) break;
  }
  if (sd_bus_is_open(bus_.get()) <= 0 || monitorGone_) return Readable::Lost;
  sd_bus_flush(bus_.get());
  if (!fired_) return Readable::Nothing;
  fired_ = false;
  return Readable::IdleReached;
}

}  // namespace dotwander
