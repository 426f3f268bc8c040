/*
 * Stands in for the desktop with plain fields that a test sets and reads, and hands out fake
 * windows, dialogs and stores tied to those fields. Timers and the message loop share one virtual
 * clock, so time passes only when something advances it. The objects handed out keep references
 * into this platform, which must therefore outlive them.
 */
#include "FakePlatform.h"

#include <utility>

namespace dotwander::fake {

std::uintptr_t FakePlatform::ModuleRelativeAddress(const void* codeAddress) const {
  return reinterpret_cast<std::uintptr_t>(codeAddress) - moduleBase;
}

void FakePlatform::RunMessageLoop() {
  ++loopRuns;
  loopTimedOut = false;
  const std::int64_t end = clock.Now() + loopLimit;
  // A request made before the loop starts ends it without a step. With the default step of 10 and
  // limit of 60000, and a hook that leaves the clock alone, it times out after 6000 steps.
  while (!loopEndRequested) {
    if (clock.Now() >= end) {
      loopTimedOut = true;
      return;
    }
    clock.Advance(loopStep);
    if (loopHook) loopHook();
  }
}

void FakePlatform::EndMessageLoop() {
  loopEndRequested = true;
  ++loopEndRequests;
}

void FakePlatform::HandlePendingEvents() {
  ++pendingEventRuns;
  clock.FireDue();
}

void FakePlatform::ExitAtOnce(int exitCode) { throw FakeExitAtOnce{exitCode}; }

void FakePlatform::SetProgramEvents(ProgramEvents* events) {
  programEvents = events;
  if (programEvents && programEndPending) {
    // Cleared before the call, so that one early request is delivered once even if the receiver
    // sets its events again.
    programEndPending = false;
    programEvents->EndRequested();
  }
}

void FakePlatform::RequestProgramEnd() {
  if (programEvents) {
    programEvents->EndRequested();
  } else {
    programEndPending = true;
  }
}

void FakePlatform::ShowMessageBox(const std::string& boxTitle, const std::string& text,
                                  MessageBoxKind kind) {
  messageBoxes.push_back({boxTitle, text, kind});
}

std::unique_ptr<PlatformTimer> FakePlatform::CreateTimer(std::function<void()> onTick) {
  return clock.CreateTimer(std::move(onTick));
}

std::unique_ptr<LadybugWindow> FakePlatform::CreateLadybugWindow(const std::string& name,
                                                                 LadybugWindowEvents& events) {
  // A deque keeps references to its elements valid as it grows at the end, which the windows'
  // records rely on.
  FakeWindowRecord& record = windows.emplace_back();
  record.name = name;
  // Runs before the window exists, so failures set here apply from its first call, but the
  // record's events are still null.
  if (onWindowCreated) onWindowCreated(record);
  return std::make_unique<FakeLadybugWindow>(record, events, destroyedWindows);
}

std::unique_ptr<SettingsDialog> FakePlatform::CreateSettingsDialog(SettingsDialogEvents& events) {
  return std::make_unique<FakeSettingsDialog>(events, dialog);
}

std::unique_ptr<SettingsStore> FakePlatform::OpenSettingsStore() {
  if (settings.openFails) return nullptr;
  ++settings.opens;
  return std::make_unique<FakeSettingsStore>(settings);
}

PixelSize FakePlatform::PrimaryScreenSize() {
  ++screenReads;
  return screen;
}

Monitors FakePlatform::DesktopMonitors() {
  return monitors ? *monitors : Platform::DesktopMonitors();
}

PixelSize FakePlatform::WorkAreaSize() {
  ++workAreaReads;
  return workArea;
}

KeySnapshot FakePlatform::TakeKeySnapshot() {
  KeySnapshot keys;
  for (const int code : keysDown) keys.Set(static_cast<KeyCode>(code));
  for (const int code : keysPressed) keys.Set(static_cast<KeyCode>(code));
  // A pressed key is reported once, while a key in keysDown shows in each snapshot until the test
  // removes it.
  keysPressed.clear();
  if (unidentifiedInput) keys.SetUnidentifiedInput();
  unidentifiedInput = false;
  return keys;
}

std::uint32_t FakePlatform::MillisecondCount() {
  // The sum is unsigned: a tickBase of 4294967290 and a clock at 10 give 4.
  return tickBase + static_cast<std::uint32_t>(clock.Now());
}

FakeWindowRecord* FakePlatform::FindWindow(const std::string& name) {
  for (FakeWindowRecord& record : windows) {
    if (record.name == name) return &record;
  }
  return nullptr;
}

}  // namespace dotwander::fake
