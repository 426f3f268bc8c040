// The ladybugs' own connection to the Wayland compositor (Qt keeps its own
// for the dialog): the globals the compositor announced, binding them, and
// what went wrong when the connection failed. Once a backend takes it over
// it is watched from Qt's event loop: what the compositor sent is dispatched
// when the socket is readable, and before the loop waits everything is
// flushed, so each wake-up of the loop reaches the compositor as one update.
#pragma once

#include <wayland-client.h>

#include <QMetaObject>
#include <QSocketNotifier>
#include <cstdint>
#include <functional>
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
  // Every global of the interface the compositor offers now: its name (the
  // registry's number) and version.
  struct Global {
    std::uint32_t name;
    std::string interface;
    std::uint32_t version;
  };
  std::vector<Global> GlobalsOf(const std::string& interface) const;
  // Binds the global with this registry name.
  void* BindGlobal(const Global& global, const wl_interface& interface,
                   std::uint32_t highestKnown) const;
  // `onAdded` and `onRemoved` hear of globals the compositor announces or
  // withdraws from now on (outputs plugged in or unplugged), from inside
  // the dispatch.
  void WatchGlobals(std::function<void(const Global&)> onAdded,
                    std::function<void(std::uint32_t name)> onRemoved) {
    onGlobalAdded_ = std::move(onAdded);
    onGlobalRemoved_ = std::move(onRemoved);
  }
  // What ended the connection, if it has ended: the compositor's protocol
  // error or the system's reason.
  std::optional<std::string> Failure() const;

  // `onFatal` hears why the compositor can no longer be used; it must end
  // the program.
  void ReportFailuresTo(std::function<void(const std::string&)> onFatal) {
    onFatal_ = std::move(onFatal);
  }
  // Ends the program, saying why.
  [[noreturn]] void Fail(const std::string& reason);
  // Fails when the connection has ended.
  void CheckFailure();
  // Round trips until `done` holds or the time is up; false on time-out.
  bool RoundTripUntil(const std::function<bool()>& done, int milliseconds);
  // Watches the socket from Qt's event loop (the Qt application must
  // exist). Before the loop waits, `beforeWait` runs once what came is
  // dispatched, and then everything is sent.
  void WatchFromEventLoop(std::function<void()> beforeWait);
  void StopWatching();
  // Sends what is buffered; when the socket is full, the rest goes once it
  // can take more.
  void Send();
  // The process ends next: whatever cannot be sent now is lost anyway.
  void FlushBeforeExit();

 private:
  explicit WaylandConnection(wl_display* display) : display_(display) {}
  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
  void Readable();
  void BeforeWait();

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  std::vector<Global> globals_;
  std::function<void(const std::string&)> onFatal_;
  std::function<void(const Global&)> onGlobalAdded_;
  std::function<void(std::uint32_t)> onGlobalRemoved_;
  bool failed_ = false;
  std::function<void()> beforeWait_;
  std::unique_ptr<QSocketNotifier> readNotifier_;
  std::unique_ptr<QSocketNotifier> writeNotifier_;
  QMetaObject::Connection aboutToBlock_;
};

}  // namespace dotwander
