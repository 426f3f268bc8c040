// Termination signals as events of the message loop: once the loop runs,
// the signals caught since the start (TerminationSignals) become requests
// to end the program, which the core carries out in order, so the settings
// are saved before the end.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace dotwander {

class SignalBridge : public QObject {
 public:
  // Needs the signals caught already and the Qt application to exist.
  // `onTerminate` runs on the loop once for the signals that came since it
  // last ran, those before the bridge existed included.
  explicit SignalBridge(std::function<void()> onTerminate);
  ~SignalBridge() override;

 private:
  std::function<void()> onTerminate_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace dotwander
