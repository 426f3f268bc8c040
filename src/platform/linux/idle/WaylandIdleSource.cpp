/*
 * Turns a compositor's idle events into the readable results of an idle source. Connect() binds
 * the globals during one round trip, and WatchForIdle() then creates one notification object,
 * preferring the ext protocol to the KDE one. The listener callbacks run only while events are
 * dispatched and do no more than set idled_. HandleArrived() does that dispatching without
 * blocking, then hands the flag on and clears it.
 */
#include "idle/WaylandIdleSource.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

namespace dotwander {

std::unique_ptr<WaylandIdleSource> WaylandIdleSource::Connect() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return nullptr;
  std::unique_ptr<WaylandIdleSource> source(new WaylandIdleSource(display));
  static const wl_registry_listener listener = {&WaylandIdleSource::OnGlobal,
                                                &WaylandIdleSource::OnGlobalRemove};
  source->registry_ = wl_display_get_registry(display);
  wl_registry_add_listener(source->registry_, &listener, source.get());
  // The registry's globals are announced, and so bound by OnGlobal, within this round trip;
  // afterwards the Offers methods can be asked. On failure the source's destructor closes the
  // connection.
  if (wl_display_roundtrip(display) < 0) return nullptr;
  return source;
}

WaylandIdleSource::WaylandIdleSource(wl_display* display) : display_(display) {}

WaylandIdleSource::~WaylandIdleSource() {
  // Each destroy call goes through the connection, so the display is disconnected last.
  DestroyNotification();
  if (extNotifier_) ext_idle_notifier_v1_destroy(extNotifier_);
  if (kdeIdle_) org_kde_kwin_idle_destroy(kdeIdle_);
  if (seat_) wl_seat_destroy(seat_);
  if (registry_) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

void WaylandIdleSource::OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                                 const char* interface, std::uint32_t version) {
  static_cast<void>(version);
  auto* self = static_cast<WaylandIdleSource*>(data);
  // Version 1 of each is all that is used. The first seat is the user's:
  // the notifications count that seat's input.
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat_) {
    self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0 &&
             !self->extNotifier_) {
    self->extNotifier_ = static_cast<ext_idle_notifier_v1*>(
        wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
  } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0 && !self->kdeIdle_) {
    self->kdeIdle_ = static_cast<org_kde_kwin_idle*>(
        wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
  }
}

void WaylandIdleSource::OnGlobalRemove(void*, wl_registry*, std::uint32_t) {
  // A seat or notifier that goes away ends the compositor's session in
  // practice; its connection's end is what is reported.
}

void WaylandIdleSource::OnIdled(void* data, ext_idle_notification_v1*) {
  static_cast<WaylandIdleSource*>(data)->idled_ = true;
}

// Empty but needed: libwayland aborts when an event meets a null listener entry.
void WaylandIdleSource::OnResumed(void*, ext_idle_notification_v1*) {}

void WaylandIdleSource::OnKdeIdle(void* data, org_kde_kwin_idle_timeout*) {
  static_cast<WaylandIdleSource*>(data)->idled_ = true;
}

void WaylandIdleSource::OnKdeResumed(void*, org_kde_kwin_idle_timeout*) {}

int WaylandIdleSource::FileDescriptor() const { return wl_display_get_fd(display_); }

void WaylandIdleSource::DestroyNotification() {
  if (extNotification_) ext_idle_notification_v1_destroy(extNotification_);
  if (kdeTimeout_) org_kde_kwin_idle_timeout_release(kdeTimeout_);
  extNotification_ = nullptr;
  kdeTimeout_ = nullptr;
  // An idle event of the old period that was not yet handed on must not count for the next one.
  idled_ = false;
}

void WaylandIdleSource::WatchForIdle(std::uint32_t milliseconds, IdleCountStart start) {
  // The protocols count from the object's creation, not from the last
  // input: for LastInput that is the same moment in practice, since the
  // watcher asks for it right after input ended run mode.
  static_cast<void>(start);
  // A new object is what restarts the count, so the old one goes even when the period is
  // unchanged.
  DestroyNotification();
  if (extNotifier_) {
    static const ext_idle_notification_v1_listener listener = {&WaylandIdleSource::OnIdled,
                                                               &WaylandIdleSource::OnResumed};
    extNotification_ =
        ext_idle_notifier_v1_get_idle_notification(extNotifier_, milliseconds, seat_);
    ext_idle_notification_v1_add_listener(extNotification_, &listener, this);
  } else if (kdeIdle_) {
    static const org_kde_kwin_idle_timeout_listener listener = {&WaylandIdleSource::OnKdeIdle,
                                                                &WaylandIdleSource::OnKdeResumed};
    kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, milliseconds);
    org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &listener, this);
  }
  // Requests wait in the client's buffer until flushed; a caller that went straight to polling
  // could wait for a notification the compositor was never asked for.
  wl_display_flush(display_);
}

// prepare_read fails while events are still queued, so these are dispatched first. Once it
// succeeds, it must be matched by either read_events or cancel_read, which is why both branches of
// the poll end it.
IdleSource::Readable WaylandIdleSource::HandleArrived() {
  // Reads what has arrived without blocking: the caller polls the
  // descriptor itself.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) return Readable::Lost;
  }
  pollfd readable = {wl_display_get_fd(display_), POLLIN, 0};
  if (poll(&readable, 1, 0) > 0) {
    if (wl_display_read_events(display_) < 0) return Readable::Lost;
  } else {
    wl_display_cancel_read(display_);
  }
  // Reading only queues the events; the callbacks that set idled_ run here.
  if (wl_display_dispatch_pending(display_) < 0) return Readable::Lost;
  // EAGAIN means the socket is full for now: the requests stay buffered for a later flush and the
  // connection is still good.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) return Readable::Lost;
  if (!idled_) return Readable::Nothing;
  // Several idle events dispatched in one call give a single IdleReached.
  idled_ = false;
  return Readable::IdleReached;
}

}  // namespace dotwander
