// A Wayland compositor's idle notifications, on a wl_display connection of
// the watcher's own ($WAYLAND_DISPLAY): ext_idle_notifier_v1 where the
// compositor offers it, else org_kde_kwin_idle (sway 1.7 offers only that).
// Both count an idle period from the notification object's creation and
// are withheld by the compositor while a client holds an idle inhibitor on
// a visible surface (a video player), so nothing here asks about
// inhibitions.
#pragma once

#include <cstdint>
#include <memory>

#include "idle/IdleSource.h"

struct wl_display;
struct wl_registry;
struct wl_seat;
struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

namespace dotwander {

class WaylandIdleSource final : public IdleSource {
 public:
  // Connects to $WAYLAND_DISPLAY and binds the idle globals and a seat;
  // nothing when the compositor cannot be reached.
  static std::unique_ptr<WaylandIdleSource> Connect();
  ~WaylandIdleSource() override;
  WaylandIdleSource(const WaylandIdleSource&) = delete;
  WaylandIdleSource& operator=(const WaylandIdleSource&) = delete;

  bool OffersExtIdle() const { return extNotifier_ != nullptr; }
  bool OffersKdeIdle() const { return kdeIdle_ != nullptr; }
  bool OffersSeat() const { return seat_ != nullptr; }

  int FileDescriptor() const override;
  void WatchForIdle(std::uint32_t milliseconds, IdleCountStart start) override;
  bool Inhibited() override { return false; }
  Readable HandleArrived() override;

 private:
  explicit WaylandIdleSource(wl_display* display);
  void DestroyNotification();

  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
  static void OnIdled(void* data, ext_idle_notification_v1* notification);
  static void OnResumed(void* data, ext_idle_notification_v1* notification);
  static void OnKdeIdle(void* data, org_kde_kwin_idle_timeout* timeout);
  static void OnKdeResumed(void* data, org_kde_kwin_idle_timeout* timeout);

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* extNotifier_ = nullptr;
  org_kde_kwin_idle* kdeIdle_ = nullptr;
  ext_idle_notification_v1* extNotification_ = nullptr;
  org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
  bool idled_ = false;  // an idle event not yet handed on
};

}  // namespace dotwander
