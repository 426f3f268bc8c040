#include "Win32Dpi.h"

namespace dotwander {
namespace {

template <typename Function>
Function LookUp(const char* module, const char* name) {
  HMODULE handle = GetModuleHandleA(module);
  if (handle == nullptr) handle = LoadLibraryA(module);
  if (handle == nullptr) return nullptr;
  // Through a plain function pointer: GCC warns about casting FARPROC to an
  // unrelated function type.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(handle, name)));
}

using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
using SetDialogDpiChangeBehaviorFunction = BOOL(WINAPI*)(HWND, int, int);

constexpr int kEffectiveDpi = 0;           // MDT_EFFECTIVE_DPI
constexpr int kDialogDisableAll = 0x0001;  // DDC_DISABLE_ALL

}  // namespace

int SystemDpi() {
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    const int logPixels = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return logPixels > 0 ? logPixels : kDefaultDpi;
  }();
  return dpi;
}

int MonitorDpi(HMONITOR monitor) {
  static const auto getDpiForMonitor =
      LookUp<GetDpiForMonitorFunction>("shcore.dll", "GetDpiForMonitor");
  UINT dpiX = 0;
  UINT dpiY = 0;
  if (getDpiForMonitor != nullptr &&
      SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &dpiX, &dpiY)) && dpiX > 0) {
    return static_cast<int>(dpiX);
  }
  return SystemDpi();
}

int WindowDpi(HWND window) {
  static const auto getDpiForWindow =
      LookUp<GetDpiForWindowFunction>("user32.dll", "GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    if (const UINT dpi = getDpiForWindow(window); dpi > 0) return static_cast<int>(dpi);
  }
  return MonitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

void AdjustFrameForDpi(RECT& rect, DWORD style, DWORD extendedStyle, int dpi) {
  static const auto adjustForDpi =
      LookUp<AdjustWindowRectExForDpiFunction>("user32.dll", "AdjustWindowRectExForDpi");
  if (adjustForDpi != nullptr &&
      adjustForDpi(&rect, style, FALSE, extendedStyle, static_cast<UINT>(dpi))) {
    return;
  }
  AdjustWindowRectEx(&rect, style, FALSE, extendedStyle);
}

int SystemMetricForDpi(int index, int dpi) {
  static const auto getMetricForDpi =
      LookUp<GetSystemMetricsForDpiFunction>("user32.dll", "GetSystemMetricsForDpi");
  if (getMetricForDpi != nullptr) return getMetricForDpi(index, static_cast<UINT>(dpi));
  return GetSystemMetrics(index);
}

void KeepDialogLayoutToItself(HWND dialog) {
  static const auto setBehaviour =
      LookUp<SetDialogDpiChangeBehaviorFunction>("user32.dll", "SetDialogDpiChangeBehavior");
  if (setBehaviour != nullptr) setBehaviour(dialog, kDialogDisableAll, kDialogDisableAll);
}

}  // namespace dotwander
