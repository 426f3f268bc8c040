// No exception may unwind through the system's frames: every callback the
// system makes into the program (window procedures, timers) runs inside
// GuardCallback. The core shows the failures of its own handlers; this is
// the last line for anything that still escapes them.
#pragma once

#include <exception>
#include <string>

namespace dotwander {

// The caption of the box for an escaped failure (the application's title).
void SetEscapedFailureTitle(const std::string& title);
void ReportEscapedFailure(const char* message) noexcept;

template <typename Callback>
void GuardCallback(Callback&& callback) noexcept {
  try {
    callback();
  } catch (const std::exception& error) {
    ReportEscapedFailure(error.what());
  } catch (...) {
    ReportEscapedFailure("Unknown failure.");
  }
}

}  // namespace dotwander
