// Input the X server cannot see: in GNOME's Wayland session the program
// runs through Xwayland, which hears only the input aimed at X windows.
// Mutter's idle monitor, on the session bus, says when the user becomes
// active, whatever the input was aimed at; it cannot say which key or how
// far the pointer went, so any input at all counts.
#pragma once

#include <QObject>
#include <cstdint>
#include <optional>

namespace dotwander {

class MutterIdleWatch final : public QObject {
  Q_OBJECT

 public:
  MutterIdleWatch() = default;
  ~MutterIdleWatch() override;

  // Asks for a one-shot "user active" watch: only in a Wayland session
  // (IsWaylandSession: in an X11 one the X server sees every input) and
  // when the idle monitor is on the session bus; otherwise nothing happens
  // and the bus is not touched.
  void Start();
  // Removes the watch, if one was asked for.
  void Stop();
  // Whether the user did anything since Start().
  bool UserActive() const { return userActive_; }

 private:
  Q_SLOT void OnWatchFired(uint id);
  void ReplyArrived(std::uint32_t id);
  void RemoveWatch(std::uint32_t id);

  bool started_ = false;
  std::optional<std::uint32_t> watchId_;
  bool userActive_ = false;
};

}  // namespace dotwander
