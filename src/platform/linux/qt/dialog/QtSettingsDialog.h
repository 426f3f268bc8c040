// The settings dialog frmMain on Qt 6: the SettingsDialog the core drives.
#pragma once

#include <memory>
#include <string>

#include "platform.h"

namespace dotwander {

class SettingsWindow;

class QtSettingsDialog final : public SettingsDialog {
 public:
  explicit QtSettingsDialog(SettingsDialogEvents& events);
  ~QtSettingsDialog() override;

  bool OnTopChecked() const override;
  void SetOnTopChecked(bool checked) override;
  bool StartupChecked() const override;
  void SetStartupChecked(bool checked) override;
  void SetStartupVisible(bool visible) override;
  std::string LadybugCountText() const override;
  void SetLadybugCountText(const std::string& text) override;
  void Beep() override;
  void PlaceAt(ScreenPoint topLeft) override;
  void Show() override;
  void Hide() override;
  void FocusDialog() override;

  // On X11 the dialog's own window is what carries the program's task-bar
  // entry. The platform calls this when the first ladybug is shown; from
  // then on the dialog stays out of the task bar, also when shown again.
  void RemoveTaskbarEntry();
  // The name of the screen the dialog is shown on; empty while hidden.
  std::string ScreenName() const;
  bool PointerOnDialog() const;

 private:
  SettingsDialogEvents& events_;
  std::unique_ptr<SettingsWindow> window_;
  bool taskbarEntryRemoved_ = false;
};

}  // namespace dotwander
