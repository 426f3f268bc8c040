// frmMain: the application's main form, which is at once the settings
// dialog. It holds the settings in the dialog's controls, dispatches on the
// argument, runs the input watch of run mode and carries out the dialog's
// commands. The platform draws the dialog and reports its events here.
#pragma once

#include <exception>
#include <memory>
#include <string_view>

#include "app/Application.h"
#include "platform.h"

namespace dotwander {

inline constexpr const char* kSettingsFormName = "frmMain";
inline constexpr int kExitCommandCode = 255;
inline constexpr int kExitFailureCode = 1;
// Where the dialog's frame appears on the screen.
inline constexpr ScreenPoint kSettingsDialogTopLeft{593, 401};

class SettingsForm final : public Component, public SettingsDialogEvents, public ProgramEvents {
 public:
  // Creates the hidden dialog, placed and holding the default settings, and
  // the disabled input-watch timer. The caller adds the form to the
  // application's components first of all.
  explicit SettingsForm(Application& app);
  ~SettingsForm() override;
  SettingsForm(const SettingsForm&) = delete;
  SettingsForm& operator=(const SettingsForm&) = delete;

  // Loads the settings into the controls, then acts on the argument: closes
  // the main form (none, preview), shows the dialog (configure) or creates
  // the ladybugs and starts the input watch (run). Errors go to the caller.
  void LoadSettingsAndStart();

  // The close query: saves the settings.
  void SaveOnClose();
  // Runs the close query, then asks the message loop to end. Called before
  // the loop, a failed save goes to the caller.
  void Close();
  // The input watch: ends run mode on a key or on pointer movement.
  void WatchInput();

  // 0, or 1 once a save inside an event handler has failed.
  int ExitCode() const { return exitCode_; }
  SettingsDialog& Dialog() { return *dialog_; }
  ScreenPoint StartCursorPos() const { return startCursorPos_; }

  // --- SettingsDialogEvents: each runs as an event handler, its errors
  // shown in the application's error box ---
  void Shown() override;
  void Ok() override;
  void AddLadybug() override;
  void AddFive() override;
  void CloseAll() override;
  void OpenHomePage() override;
  void ShowSettings() override;
  void Exit() override;

  bool LadybugCountKeyTyped(std::string_view typed, std::string_view decimalSeparator) override;
  void LadybugCountStepped(int steps) override;
  void LadybugCountLeft(NumberBoxFocusDestination destination) override;

  // --- ProgramEvents: event handlers too ---
  void EndRequested() override;
  void MonitorsChanged() override;

 private:
  void StartRunMode();
  // A ladybug added from the dialog or its menu, at the centre of the
  // monitor under the pointer.
  void AddLadybugOnTop();
  // Inside a handler: closes the main form; a save that fails ends the
  // program instead.
  void CloseFromHandler();
  // Tells the platform, once, that run mode's input watch is over.
  void StopWatchingInput();
  // Inside a handler: saves; a failure ends the program and answers false.
  bool SaveFromHandler();
  // A save that failed inside a handler: the error is shown once and the
  // program ends with exit code 1, rather than failing again on every
  // tick of the input watch.
  void EndAfterFailedSave(const std::exception& error);

  Application& app_;
  Platform& platform_;
  std::unique_ptr<SettingsDialog> dialog_;
  std::unique_ptr<PlatformTimer> inputWatchTimer_;
  ScreenPoint startCursorPos_;
  bool endingAfterFailure_ = false;
  bool closing_ = false;  // the loop has been asked to end
  bool watchingInput_ = false;
  int exitCode_ = 0;
};

}  // namespace dotwander
