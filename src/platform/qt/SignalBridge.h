// SIGTERM and SIGINT as events of the message loop. The signal handler only
// writes a byte into a pipe; the loop reads it and closes the main form as
// window message 0x0468 would, so the settings are saved before the end.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace dotwander {

class SignalBridge : public QObject {
 public:
  // Installs the handlers; `onTerminate` runs on the loop once for the
  // signals that came since it last ran.
  explicit SignalBridge(std::function<void()> onTerminate);
  ~SignalBridge() override;

 private:
  std::function<void()> onTerminate_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace dotwander
