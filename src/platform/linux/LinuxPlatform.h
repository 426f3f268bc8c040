// The Linux platform: Qt 6 for the message loop, timers, message boxes and
// the settings dialog; a display backend chosen at start, X11 (xcb) or
// native Wayland, for the ladybug windows and for watching keys and the
// pointer.
#pragma once

#include <QApplication>
#include <memory>
#include <string>

#include "display/DisplayBackend.h"
#include "platform.h"
#include "qt/QtTimer.h"
#include "qt/SignalBridge.h"
#include "qt/TickStats.h"

namespace dotwander {

class SettingsDialogHandle;
struct DisplayArguments;

class LinuxPlatform final : public Platform {
 public:
  LinuxPlatform(int argc, char** argv);
  ~LinuxPlatform() override;

  // The settings dialog, the one window with a task-bar entry, keeps its own
  // title, and Qt shows no boxes on its own: the title has no place here.
  void SetProgramTitle(const std::string& /*title*/) override {}
  void RemoveTaskbarEntry() override;
  std::string FirstArgument() const override { return firstArgument_; }
  std::string ModuleFileName() const override;
  std::uintptr_t ModuleRelativeAddress(const void* codeAddress) const override;

  void RunMessageLoop() override;
  void EndMessageLoop() override;
  void HandlePendingEvents() override;
  [[noreturn]] void ExitAtOnce(int exitCode) override;
  void ProgramDone(int exitCode) override;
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
  bool ShowsFractionalScales() const override;
  ScreenPoint CursorPosition() override;
  KeySnapshot TakeKeySnapshot() override;
  void WatchInput(bool on) override;
  std::uint32_t MillisecondCount() override;
  void OpenUrl(const std::string& url) override;

  void WriteToStandardOutput(const std::string& text) override;
  void WriteToStandardError(const std::string& text) override;

 private:
  // Hands a request to end the program to the core, or keeps it until the
  // core takes the program's events.
  void ForwardProgramEndRequest();
  // Says why on standard error and ends with exit code 1, before anything
  // is shown or saved.
  [[noreturn]] void EndBeforeStart(const std::string& reason, int exitCode = 1);
  // Chooses X11 or Wayland, tells Qt the matching plugin, starts Qt and the
  // backend.
  void StartDisplay(const DisplayArguments& arguments);
  void StartQt(const std::string& plugin);
  bool Headless() const { return !backend_; }

  std::string firstArgument_;
  std::string executable_;
  // Qt sees only the program's name: the screen-saver argument is ours, and
  // "-display" or "-platform" in it must not change Qt.
  int qtArgc_ = 1;
  char* qtArgv_[2] = {nullptr, nullptr};
  std::string displayError_;

  std::unique_ptr<TickStats> tickStats_;
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<TimerWakeup> timerWakeup_;
  // None when no X display could be opened (X11 chosen).
  std::unique_ptr<DisplayBackend> backend_;
  std::unique_ptr<SignalBridge> signalBridge_;

  SettingsDialogHandle* dialog_ = nullptr;
  ProgramEvents* programEvents_ = nullptr;
  bool endRequestPending_ = false;  // a signal came before the core took them
  bool loopEndRequested_ = false;
};

}  // namespace dotwander
