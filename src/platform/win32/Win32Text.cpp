/*
 * Reads text from ANSI Win32 calls into local buffers and cuts each string to the length the call
 * reports.
 */
#include "Win32Text.h"

namespace dotwander {

std::string SystemErrorText(DWORD errorCode) {
  char buffer[512] = {};
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
      nullptr, errorCode, 0, buffer, sizeof buffer, nullptr);
  std::string text(buffer, length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  if (text.empty()) text = "System error " + std::to_string(errorCode);
  return text;
}

std::string WindowText(HWND window) {
  // One character more for the terminating null: for "42" the buffer holds 3, GetWindowTextA
  // returns 2, and the resize drops the null.
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace dotwander
