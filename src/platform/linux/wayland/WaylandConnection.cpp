/*
 * Owns the wl_display and its registry, and carries events and requests between the socket and
 * Qt's loop. Connect collects the globals in one round trip; later announcements update the list
 * and go to the watchers. Start-up waits with RoundTripUntil, after which WatchFromEventLoop reads
 * when the socket has data and flushes before each wait. Errors from reading, dispatching and
 * flushing lead to Fail, which does not return, so code after a check can count on a working
 * connection.
 */
#include "wayland/WaylandConnection.h"

#include <poll.h>

#include <QAbstractEventDispatcher>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace dotwander {

std::unique_ptr<WaylandConnection> WaylandConnection::Connect(WaylandOffer& offer) {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    // Saved at once, because later library calls may change errno.
    const int error = errno;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    offer.connectionError =
        "\"" + std::string(name && *name ? name : "wayland-0") + "\": " + std::strerror(error);
    return nullptr;
  }
  // From here the display has an owner, so the early return below also disconnects it.
  std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display));
  static constexpr wl_registry_listener kListener{&WaylandConnection::OnGlobal,
                                                  &WaylandConnection::OnGlobalRemove};
  connection->registry_ = wl_display_get_registry(display);
  // The listener keeps the object's own address, which stays the same when the unique_ptr is
  // handed to the caller.
  wl_registry_add_listener(connection->registry_, &kListener, connection.get());
  // One round trip is enough: the compositor announces its present globals before it answers the
  // sync.
  if (wl_display_roundtrip(display) < 0) {
    offer.connectionError = connection->Failure().value_or("the connection failed");
    return nullptr;
  }
  offer.connected = true;
  offer.layerShellVersion = connection->OfferedVersion("zwlr_layer_shell_v1");
  return connection;
}

WaylandConnection::~WaylandConnection() {
  StopWatching();
  if (registry_) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

void WaylandConnection::OnGlobal(void* data, wl_registry* /*registry*/, std::uint32_t name,
                                 const char* interface, std::uint32_t version) {
  auto& self = *static_cast<WaylandConnection*>(data);
  self.globals_.push_back({name, interface, version});
  // The handler is unset during Connect's round trip, so globals present from the start are found
  // through GlobalsOf. The reference points into globals_ and holds only until that vector
  // changes.
  if (self.onGlobalAdded_) self.onGlobalAdded_(self.globals_.back());
}

void WaylandConnection::OnGlobalRemove(void* data, wl_registry* /*registry*/, std::uint32_t name) {
  auto& self = *static_cast<WaylandConnection*>(data);
  std::erase_if(self.globals_, [name](const Global& global) { return global.name == name; });
  if (self.onGlobalRemoved_) self.onGlobalRemoved_(name);
}

std::vector<WaylandConnection::Global> WaylandConnection::GlobalsOf(
    const std::string& interface) const {
  std::vector<Global> found;
  for (const Global& global : globals_) {
    if (global.interface == interface) found.push_back(global);
  }
  return found;
}

void* WaylandConnection::BindGlobal(const Global& global, const wl_interface& interface,
                                    std::uint32_t highestKnown) const {
  // Asking for more than is offered is a protocol error, and more than is known could bring
  // unknown events: offered 6 with 4 known binds 4, offered 3 binds 3.
  return wl_registry_bind(registry_, global.name, &interface,
                          std::min(global.version, highestKnown));
}

std::uint32_t WaylandConnection::OfferedVersion(const std::string& interface) const {
  const auto found = std::find_if(globals_.begin(), globals_.end(), [&](const Global& global) {
    return global.interface == interface;
  });
  // Zero can stand for "not offered" because interface versions start at 1.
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
  // EPROTO means the compositor rejected a request; the interface, object id and code say which,
  // while strerror alone would not.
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

void WaylandConnection::Fail(const std::string& reason) {
  // Ending the program flushes the backend, which must not fail again.
  if (failed_) std::_Exit(1);
  failed_ = true;
  if (onFatal_) onFatal_(reason);
  std::abort();  // onFatal_ ends the program; never go on without it
}

void WaylandConnection::CheckFailure() {
  if (const auto failure = Failure()) Fail(*failure);
}

// Makes at least one round trip and one test of `done`, even with 0 milliseconds. Handlers run
// inside the round trip, so `done` sees their effects.
bool WaylandConnection::RoundTripUntil(const std::function<bool()>& done, int milliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (wl_display_roundtrip(display_) < 0) CheckFailure();
    CheckFailure();
    if (done()) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    // Wait for the compositor to say something more, not in a busy loop.
    pollfd socket{wl_display_get_fd(display_), POLLIN, 0};
    // Waits at most 20 ms at a time: with 3000 ms left it waits 20, with 7 left it waits 7.
    // Nothing is read here; the next round trip does that.
    poll(&socket, 1, static_cast<int>(std::min<long long>(left, 20)));
  }
}

void WaylandConnection::WatchFromEventLoop(std::function<void()> beforeWait) {
  beforeWait_ = std::move(beforeWait);
  const int fd = wl_display_get_fd(display_);
  readNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, [this] { Readable(); });
  writeNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
  // A socket can nearly always be written, so this notifier would wake the loop without end; Send
  // enables it only while data is stuck.
  writeNotifier_->setEnabled(false);
  QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, [this] { Send(); });
  // Needs the Qt application's event dispatcher to exist already.
  aboutToBlock_ =
      QObject::connect(QAbstractEventDispatcher::instance(),
                       &QAbstractEventDispatcher::aboutToBlock, [this] { BeforeWait(); });
  Send();
}

// May run twice, once from the backend and again from the destructor: resetting and disconnecting
// what is gone does nothing.
void WaylandConnection::StopWatching() {
  QObject::disconnect(aboutToBlock_);
  readNotifier_.reset();
  writeNotifier_.reset();
}

void WaylandConnection::Readable() {
  // Never blocks: the socket may already have been read by a round trip.
  if (wl_display_prepare_read(display_) == 0) {
    if (wl_display_read_events(display_) < 0) CheckFailure();
  }
  if (wl_display_dispatch_pending(display_) < 0) CheckFailure();
  CheckFailure();
}

void WaylandConnection::BeforeWait() {
  // Events queued by a round trip are no longer in the socket and would not wake the loop, so they
  // are handled before it sleeps. beforeWait_ then sees their effects, and Send passes on its
  // requests.
  if (wl_display_dispatch_pending(display_) < 0) CheckFailure();
  if (beforeWait_) beforeWait_();
  Send();
}

void WaylandConnection::Send() {
  if (wl_display_flush(display_) >= 0) {
    if (writeNotifier_) writeNotifier_->setEnabled(false);
    return;
  }
  if (errno == EAGAIN) {
    // The socket is full: the rest goes when the compositor has read.
    if (writeNotifier_) writeNotifier_->setEnabled(true);
    return;
  }
  // Gives the exact reason if the display recorded one; a failed flush may leave none, and then
  // the general message below ends the program.
  CheckFailure();
  Fail("The connection to the Wayland compositor was lost");
}

void WaylandConnection::FlushBeforeExit() {
  // After a failure the connection is of no use, and the program is already ending.
  if (!failed_) wl_display_flush(display_);
}

}  // namespace dotwander
