// frmMain: the application's main form, which is at once the settings
// dialog. It holds the settings in the dialog's controls, dispatches on the
// argument, runs the input watch of run mode and carries out the dialog's
// commands. The platform draws the dialog and reports its events here.
#pragma once

#include <exception>
#include <memory>

#include "Application.h"
#include "platform.h"

namespace dotwander {

inline constexpr const char* kMainFormName = "frmMain";
inline constexpr int kExitHaltCode = 255;
inline constexpr int kExitFailureCode = 1;

class TfrmMain final : public Component, public SettingsDialogEvents {
 public:
  // Creates the hidden dialog and the disabled input watch TimerKeyb. The
  // caller adds the form to the application's components first of all.
  explicit TfrmMain(Application& app);
  ~TfrmMain() override;
  TfrmMain(const TfrmMain&) = delete;
  TfrmMain& operator=(const TfrmMain&) = delete;

  // Loads the settings into the controls, then acts on the argument: closes
  // the main form (none, preview), shows the dialog (configure) or creates
  // the ladybugs and starts the input watch (run). Errors go to the caller.
  void LoadSettingsAndStart();

  // The close query: saves the settings.
  void FormCloseQuery();
  // Runs the close query, then asks the message loop to end. Called before
  // the loop, a failed save goes to the caller.
  void CloseMainForm();
  // The input watch: ends run mode on a key or on pointer movement.
  void TimerKeybTimer();

  // 0, or 1 once a save inside an event handler has failed.
  int ExitCode() const { return exitCode_; }
  SettingsDialog& Dialog() { return *dialog_; }
  ScreenPoint StartCursorPos() const { return startCursorPos_; }

  // --- SettingsDialogEvents: each runs as an event handler, its errors
  // shown in the application's error box ---
  void FormShow() override;
  void bOKClick() override;
  void Button1Click() override;
  void lbHomePageClick() override;
  void Settings1Click() override;
  void pmiAddClick() override;
  void Add5flies1Click() override;
  void Closeallflies1Click() override;
  void pmiAboutClick() override;
  void pmiExitClick() override;
  void CloseRequested() override;

 private:
  void StartRunMode();
  void AddFlyOnTop();
  void OpenHomePage();
  // Inside a handler: closes the main form; a save that fails ends the
  // program instead.
  void CloseMainFormFromHandler();
  // Inside a handler: saves; a failure ends the program and answers false.
  bool SaveFromHandler();
  // A save that failed inside a handler: the error is shown once and the
  // program ends with exit code 1, rather than failing again on every
  // tick of the input watch.
  void EndAfterFailedSave(const std::exception& error);

  Application& app_;
  Platform& platform_;
  std::unique_ptr<SettingsDialog> dialog_;
  std::unique_ptr<PlatformTimer> timerKeyb_;
  ScreenPoint startCursorPos_;
  bool endingAfterFailure_ = false;
  bool closing_ = false;  // the loop has been asked to end
  int exitCode_ = 0;
};

}  // namespace dotwander
