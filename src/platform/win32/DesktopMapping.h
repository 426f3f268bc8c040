// The logical desktop the platform's windows are placed by, shared by the
// platform, the ladybug windows and the dialog. When it changes, every
// ladybug window is placed again at its logical position.
#pragma once

#include <windows.h>

#include <unordered_set>

#include "desktop/LogicalDesktop.h"

namespace dotwander {

class Win32LadybugWindow;

class DesktopMapping {
 public:
  // Posted to the application window when a window's DPI changed: the
  // monitors are read again there, outside whatever call moved the window.
  static constexpr UINT kCheckMonitorsMessage = WM_APP + 1;

  explicit DesktopMapping(HWND applicationWindow) : applicationWindow_(applicationWindow) {}
  DesktopMapping(const DesktopMapping&) = delete;
  DesktopMapping& operator=(const DesktopMapping&) = delete;

  const LogicalDesktop& Desktop() const { return desktop_; }
  // Reads the monitors and their DPIs anew; true when anything changed,
  // and then the ladybug windows have been placed again.
  bool Refresh();
  // Has the monitors read again soon, from the message loop.
  void RequestCheck() const;

  void Add(Win32LadybugWindow* window) { ladybugWindows_.insert(window); }
  void Remove(Win32LadybugWindow* window) { ladybugWindows_.erase(window); }

 private:
  HWND applicationWindow_;
  LogicalDesktop desktop_;
  std::unordered_set<Win32LadybugWindow*> ladybugWindows_;
};

}  // namespace dotwander
