// The Win32 platform: the application's hidden window "Skimbrel" with the
// task-bar entry, the message loop, message boxes, and the factories for
// timers, ladybug windows, the settings dialog and the registry store.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "DesktopMapping.h"
#include "LayeredFramePresenter.h"
#include "Win32Timer.h"
#include "platform.h"

namespace dotwander {

class Win32Platform final : public Platform {
 public:
  Win32Platform();
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  void SetProgramTitle(const std::string& title) override;
  void RemoveTaskbarEntry() override;
  std::string FirstArgument() const override;
  std::string ModuleFileName() const override;
  std::uintptr_t ModuleRelativeAddress(const void* codeAddress) const override;

  void RunMessageLoop() override;
  void EndMessageLoop() override;
  void HandlePendingEvents() override;
  [[noreturn]] void ExitAtOnce(int exitCode) override;
  void ProgramDone(int) override {}
  void SetProgramEvents(ProgramEvents* events) override;
  void ShowMessageBox(const std::string& title, const std::string& text,
                      MessageBoxKind kind) override;

  std::unique_ptr<PlatformTimer> CreateTimer(std::function<void()> onTick) override;
  std::unique_ptr<LadybugWindow> CreateLadybugWindow(const std::string& name,
                                                     LadybugWindowEvents& events) override;
  std::unique_ptr<SettingsDialog> CreateSettingsDialog(SettingsDialogEvents& events) override;
  std::unique_ptr<SettingsStore> OpenSettingsStore() override;

  PixelSize PrimaryScreenSize() override;
  PixelSize WorkAreaSize() override;
  Monitors DesktopMonitors() override;
  // A ladybug window shows its image pixel for pixel at any DPI: at 120
  // DPI the 50 x 50 picture the core resampled for 1.25, not the 80 x 80
  // one of density 2.
  bool ShowsFractionalScales() const override { return true; }
  ScreenPoint CursorPosition() override;
  KeySnapshot TakeKeySnapshot() override;
  std::uint32_t MillisecondCount() override;
  void OpenUrl(const std::string& url) override;

  // Monitors, their DPIs or a work area may have changed: the monitors are
  // read again and the core hears of it when something changed or
  // `alwaysReport` says so.
  void CheckMonitors(bool alwaysReport);

 private:
  // Takes, translates and dispatches one message; the settings dialog sees
  // its keys first (Tab, Enter, Escape, the arrows).
  void Dispatch(MSG& message);
  // The task-bar entry follows the dialog until a ladybug has removed it.
  void ShowTaskbarEntryWithDialog(bool visible);

  HWND applicationWindow_ = nullptr;
  // Once the first ladybug has hidden it, the application window (and with
  // it the task-bar entry) stays hidden for the rest of the process.
  bool applicationWindowRetired_ = false;
  HWND dialogWindow_ = nullptr;
  ProgramEvents* programEvents_ = nullptr;
  TimerHost timerHost_;
  LayeredFramePresenter presenter_;
  // Win32 coordinates are physical pixels; the core's are logical.
  std::unique_ptr<DesktopMapping> mapping_;
  ScreenPoint lastCursorPosition_;
};

}  // namespace dotwander
