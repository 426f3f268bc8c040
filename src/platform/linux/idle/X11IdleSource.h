// The X server's idle time, without polling: an alarm of the SYNC
// extension on its IDLETIME counter (the time since the last input of any
// device, also set back by XResetScreenSaver, "xset s reset"), and the
// MIT-SCREEN-SAVER extension's state for the one inhibition another client
// can see (the server's screen saver switched off, as xdg-screensaver
// suspend does on a desktop without a screen-saver service). In a GNOME
// session on X11 the session manager's idle inhibitions count too (see
// GnomeSessionManager.h): video players inhibit there, not in the server.
#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <optional>
#include <string>

#include "idle/GnomeSessionManager.h"
#include "idle/IdleSource.h"

namespace dotwander {

class X11IdleSource final : public IdleSource {
 public:
  // Connects to $DISPLAY; nothing, with the reason in `error`, when the
  // display or its SYNC extension is missing.
  static std::unique_ptr<X11IdleSource> Connect(std::string& error);
  ~X11IdleSource() override;

  int FileDescriptor() const override;
  void WatchForIdle(std::uint32_t milliseconds, IdleCountStart start) override;
  bool Inhibited() override;
  Readable HandleArrived() override;

 private:
  X11IdleSource(xcb_connection_t* connection, xcb_window_t root, std::uint32_t idleCounter,
                std::uint8_t syncFirstEvent, bool screenSaverExtension, SessionBus sessionBus);
  std::optional<std::uint64_t> IdleTime();
  // Creates `alarm` (0 until then) or changes it to one notification when
  // the idle counter passes `value` as `testType` says.
  void SetAlarm(std::uint32_t& alarm, std::uint64_t value, std::uint32_t testType);
  // Input came during a period counted from its start: the period counts
  // from the last input instead.
  void CountFromLastInput();
  // The server's screen-saver state, or nothing without the extension.
  std::optional<std::uint8_t> ScreenSaverState();
  bool ServerSaverInhibited();

  xcb_connection_t* connection_;
  xcb_window_t root_;
  std::uint32_t idleCounter_;
  std::uint8_t syncFirstEvent_;
  bool screenSaverExtension_;
  SessionBus sessionBus_;    // none without a session bus
  std::uint32_t alarm_ = 0;  // none until the first WatchForIdle
  std::uint64_t alarmValue_ = 0;
  bool alarmArmed_ = false;
  std::uint32_t periodMilliseconds_ = 0;
  // While a period counts from its start rather than from the last input,
  // this alarm tells of the first input (none until then).
  std::uint32_t inputAlarm_ = 0;
  std::uint64_t inputAlarmValue_ = 0;
  bool inputAlarmArmed_ = false;
  // A server saver that is off from the start is the user's choice (many
  // desktops turn it off for good), not an inhibition: only its being
  // switched off after it was seen on counts.
  bool serverSaverSeenOn_ = false;
};

}  // namespace dotwander
