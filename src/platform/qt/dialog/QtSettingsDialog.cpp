/*
 * Passes the settings dialog's calls on to the Qt window it owns and to that window's controls.
 * User actions go the other way: the window gets the same events object and reports to it
 * directly, so only the showing is reported from here.
 */
#include "QtSettingsDialog.h"

#include "FrmMainWindow.h"
#include "X11WindowHints.h"
#include "ui_frmMain.h"

namespace dotwander {

QtSettingsDialog::QtSettingsDialog(SettingsDialogEvents& events)
    : events_(events), window_(std::make_unique<FrmMainWindow>(events)) {
  AskForTitleBarWithoutButtons(*window_);
}

QtSettingsDialog::~QtSettingsDialog() = default;

bool QtSettingsDialog::OnTopChecked() const { return window_->controls().chbOnTop->isChecked(); }

void QtSettingsDialog::SetOnTopChecked(bool checked) {
  window_->controls().chbOnTop->setChecked(checked);
}

bool QtSettingsDialog::StartupChecked() const {
  return window_->controls().chbStartup->isChecked();
}

void QtSettingsDialog::SetStartupChecked(bool checked) {
  window_->controls().chbStartup->setChecked(checked);
}

void QtSettingsDialog::SetStartupVisible(bool visible) {
  window_->controls().chbStartup->setVisible(visible);
}

std::string QtSettingsDialog::FlyCountText() const {
  return window_->controls().sedFly->text().toStdString();
}

void QtSettingsDialog::SetFlyCount(int value) { window_->controls().sedFly->setValue(value); }

void QtSettingsDialog::Show() {
  // A window manager drops the window's state when it is withdrawn, so the
  // hidden task-bar entry is written again before every showing.
  if (taskbarEntryRemoved_) SkipTaskbar(*window_);
  window_->show();
  window_->raise();
  // Reported on each call, also when the window was already visible.
  events_.FormShow();
}

void QtSettingsDialog::Hide() { window_->hide(); }

void QtSettingsDialog::FocusDialog() {
  // Qt gives a widget the keyboard only in the active window, so activation is asked for first.
  window_->activateWindow();
  window_->setFocus(Qt::OtherFocusReason);
}

void QtSettingsDialog::RemoveTaskbarEntry() {
  // Nothing here clears the flag, so each later Show hides the entry again.
  taskbarEntryRemoved_ = true;
  SkipTaskbar(*window_);
}

}  // namespace dotwander
