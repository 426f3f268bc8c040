/*
 * Watches the read end of the termination signals on the message loop and calls onTerminate_ when
 * TakeSignals() reports any.
 */
#include "qt/SignalBridge.h"

#include "process/TerminationSignals.h"

namespace dotwander {

SignalBridge::SignalBridge(std::function<void()> onTerminate)
    : onTerminate_(std::move(onTerminate)),
      notifier_(std::make_unique<QSocketNotifier>(termination_signals::ReadEnd(),
                                                  QSocketNotifier::Read)) {
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    if (termination_signals::TakeSignals()) onTerminate_();
  });
}

SignalBridge::~SignalBridge() {
  // The notifier watches ReadEnd(), so it goes before Release().
  notifier_.reset();
  termination_signals::Release();
}

}  // namespace dotwander
