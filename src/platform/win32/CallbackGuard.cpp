/*
 * Shows a message box for a failure that escaped a callback, under a stored title that is cut to
 * 127 characters if longer.
 */
#include "CallbackGuard.h"

#include <windows.h>

namespace dotwander {
namespace {

char escapedFailureTitle[128] = "Error";

}  // namespace

void SetEscapedFailureTitle(const std::string& title) {
  lstrcpynA(escapedFailureTitle, title.c_str(), sizeof escapedFailureTitle);
}

void ReportEscapedFailure(const char* message) noexcept {
  MessageBoxA(nullptr, message, escapedFailureTitle, MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace dotwander
