/*
 * Rebuilds the desktop layout from the system's monitors and places the ladybug windows again when
 * it differs from the stored one. RequestCheck only posts a message, so the rereading waits for
 * the message loop.
 */
#include "DesktopMapping.h"

#include <vector>

#include "Win32Dpi.h"
#include "Win32LadybugWindow.h"

namespace dotwander {
namespace {

ScreenRect FromRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // TRUE passes over this monitor and goes on; FALSE would end the enumeration.
  if (!GetMonitorInfoA(handle, &info)) return TRUE;
  reinterpret_cast<std::vector<PhysicalMonitor>*>(data)->push_back(
      {FromRect(info.rcMonitor), FromRect(info.rcWork), MonitorDpi(handle),
       (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  return TRUE;
}

}  // namespace

bool DesktopMapping::Refresh() {
  std::vector<PhysicalMonitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  LogicalDesktop desktop(std::move(monitors));
  if (desktop == desktop_) return false;
  // Stored first, so that windows placed again can find the new desktop.
  desktop_ = std::move(desktop);
  for (Win32LadybugWindow* window : ladybugWindows_) window->PlaceAgain();
  return true;
}

void DesktopMapping::RequestCheck() const {
  PostMessageA(applicationWindow_, kCheckMonitorsMessage, 0, 0);
}

}  // namespace dotwander
