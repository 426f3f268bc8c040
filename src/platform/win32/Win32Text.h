// Small text helpers around the ANSI Win32 calls.
#pragma once

#include <windows.h>

#include <string>

namespace dotwander {

// The system's message for an error code, without the trailing line break.
std::string SystemErrorText(DWORD errorCode);

// The text of a window or control.
std::string WindowText(HWND window);

}  // namespace dotwander
