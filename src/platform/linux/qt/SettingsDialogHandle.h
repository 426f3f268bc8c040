// The settings dialog as the core owns it, while the platform still reaches
// it for the task-bar entry: the handle tells the platform when the core
// destroys the dialog.
#pragma once

#include <functional>
#include <memory>

#include "qt/dialog/QtSettingsDialog.h"

namespace dotwander {

class SettingsDialogHandle final : public SettingsDialog {
 public:
  SettingsDialogHandle(std::unique_ptr<QtSettingsDialog> dialog, std::function<void()> onDestroyed)
      : dialog_(std::move(dialog)), onDestroyed_(std::move(onDestroyed)) {}
  ~SettingsDialogHandle() override { onDestroyed_(); }

  QtSettingsDialog& Dialog() { return *dialog_; }

  bool OnTopChecked() const override { return dialog_->OnTopChecked(); }
  void SetOnTopChecked(bool checked) override { dialog_->SetOnTopChecked(checked); }
  bool StartupChecked() const override { return dialog_->StartupChecked(); }
  void SetStartupChecked(bool checked) override { dialog_->SetStartupChecked(checked); }
  void SetStartupVisible(bool visible) override { dialog_->SetStartupVisible(visible); }
  std::string LadybugCountText() const override { return dialog_->LadybugCountText(); }
  void SetLadybugCountText(const std::string& text) override { dialog_->SetLadybugCountText(text); }
  void Beep() override { dialog_->Beep(); }
  void PlaceAt(ScreenPoint topLeft) override { dialog_->PlaceAt(topLeft); }
  void Show() override { dialog_->Show(); }
  void Hide() override { dialog_->Hide(); }
  void FocusDialog() override { dialog_->FocusDialog(); }

 private:
  std::unique_ptr<QtSettingsDialog> dialog_;
  std::function<void()> onDestroyed_;
};

}  // namespace dotwander
