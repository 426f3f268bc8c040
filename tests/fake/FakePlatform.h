// A platform for the core's tests: virtual time, windows that record, a
// desktop whose size, pointer and keys a test sets, message boxes that
// only record and never block, and an in-memory settings store.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "FakeLadybugWindow.h"
#include "FakeSettings.h"
#include "platform.h"

namespace dotwander::fake {

// Thrown by ExitAtOnce(); deliberately not a std::exception, so that no handler
// of the core can swallow it.
struct FakeExitAtOnce {
  int code;
};

struct RecordedMessageBox {
  std::string title;
  std::string text;
  MessageBoxKind kind;
};

class FakePlatform final : public Platform {
 public:
  // --- Platform ---
  void SetProgramTitle(const std::string& newTitle) override { title = newTitle; }
  void RemoveTaskbarEntry() override { ++taskbarEntryRemovals; }
  std::string FirstArgument() const override { return firstArgument; }
  std::string ModuleFileName() const override { return moduleFileName; }
  std::uintptr_t ModuleRelativeAddress(const void* codeAddress) const override;

  // Advances virtual time in steps of loopStep, firing timers and then
  // calling loopHook after each step, until its end is requested or
  // loopLimit milliseconds have passed (loopTimedOut tells which).
  void RunMessageLoop() override;
  void EndMessageLoop() override;
  // Fires the timers already due. Advance() leaves none due, so between
  // two Advance() calls this fires nothing; it counts the calls.
  void HandlePendingEvents() override;
  [[noreturn]] void ExitAtOnce(int exitCode) override;
  void ProgramDone(int) override {}
  void SetProgramEvents(ProgramEvents* events) override;
  void ShowMessageBox(const std::string& boxTitle, const std::string& text,
                      MessageBoxKind kind) override;

  std::unique_ptr<PlatformTimer> CreateTimer(std::function<void()> onTick) override;
  std::unique_ptr<LadybugWindow> CreateLadybugWindow(const std::string& name,
                                                     LadybugWindowEvents& events) override;
  std::unique_ptr<SettingsDialog> CreateSettingsDialog(SettingsDialogEvents& events) override;
  std::unique_ptr<SettingsStore> OpenSettingsStore() override;

  PixelSize PrimaryScreenSize() override;
  PixelSize WorkAreaSize() override;
  // `monitors` when set, else one monitor made of `screen` and `workArea`.
  Monitors DesktopMonitors() override;
  bool ShowsFractionalScales() const override { return fractionalScales; }
  ScreenPoint CursorPosition() override { return cursor; }
  // The keys in keysDown and in keysPressed, which it then empties
  // ("pressed since the previous snapshot").
  KeySnapshot TakeKeySnapshot() override;
  void WatchInput(bool on) override { inputWatchCalls.push_back(on); }
  // tickBase plus the virtual time, wrapping at 2^32.
  std::uint32_t MillisecondCount() override;
  void OpenUrl(const std::string& url) override { openedUrls.push_back(url); }
  void WriteToStandardOutput(const std::string& text) override { standardOutput += text; }
  void WriteToStandardError(const std::string& text) override { standardError += text; }

  // --- for tests ---
  // A request from outside to end the program, as a platform passes it on:
  // at once to the program's events, or when they are set.
  void RequestProgramEnd();
  void Advance(std::int64_t milliseconds) { clock.Advance(milliseconds); }
  // The record of the window with this name, or null.
  FakeWindowRecord* FindWindow(const std::string& name);

  FakeClock clock;

  std::string title;
  int taskbarEntryRemovals = 0;
  std::string firstArgument;
  std::string moduleFileName = "Dotwander.exe";
  std::uintptr_t moduleBase = 0;  // subtracted from code addresses

  ProgramEvents* programEvents = nullptr;
  bool programEndPending = false;
  std::vector<bool> inputWatchCalls;  // each WatchInput(on), in order
  bool unidentifiedInput = false;     // reported by the next key snapshot

  bool loopEndRequested = false;
  int loopEndRequests = 0;
  int pendingEventRuns = 0;
  int loopRuns = 0;
  std::int64_t loopStep = 10;
  std::int64_t loopLimit = 60'000;
  bool loopTimedOut = false;
  std::function<void()> loopHook;
  std::vector<RecordedMessageBox> messageBoxes;
  std::vector<std::string> openedUrls;
  std::string standardOutput;
  std::string standardError;

  PixelSize screen{1024, 768};
  PixelSize workArea{1024, 728};
  int screenReads = 0;
  int workAreaReads = 0;
  std::optional<Monitors> monitors;
  // What ShowsFractionalScales answers.
  bool fractionalScales = false;
  ScreenPoint cursor;
  std::set<int> keysDown;     // key codes
  std::set<int> keysPressed;  // key codes
  std::uint32_t tickBase = 5'000'000;

  std::deque<FakeWindowRecord> windows;       // every window ever created, oldest first
  std::vector<std::string> destroyedWindows;  // names, in the order destroyed
  // Called with each new window's record, e.g. to make it fail from the start.
  std::function<void(FakeWindowRecord&)> onWindowCreated;
  FakeSettingsData settings;
  FakeSettingsDialog* dialog = nullptr;  // the live dialog, if any
};

}  // namespace dotwander::fake
