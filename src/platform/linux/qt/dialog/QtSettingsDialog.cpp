/*
 * Carries out the dialog calls on a SettingsWindow that it owns, reading and setting the controls
 * directly, so the widgets themselves hold the state. The one thing remembered here is whether the
 * task-bar entry was removed, because Show() has to apply that again each time. User commands
 * don't pass through this class: the window gets the same events object and reports to it itself.
 */
#include "qt/dialog/QtSettingsDialog.h"

#include <QApplication>
#include <QScreen>

#include "qt/dialog/SettingsWindow.h"
#include "qt/dialog/X11WindowHints.h"
#include "ui_SettingsWindow.h"

namespace dotwander {

QtSettingsDialog::QtSettingsDialog(SettingsDialogEvents& events)
    : events_(events), window_(std::make_unique<SettingsWindow>(events)) {
  // The window's constructor has already created the native window, and it has not been shown yet.
  AskForTitleBarWithoutButtons(*window_);
}

// Defined here, where SettingsWindow is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
QtSettingsDialog::~QtSettingsDialog() = default;

bool QtSettingsDialog::OnTopChecked() const { return window_->controls().onTopBox->isChecked(); }

void QtSettingsDialog::SetOnTopChecked(bool checked) {
  window_->controls().onTopBox->setChecked(checked);
}

bool QtSettingsDialog::StartupChecked() const {
  return window_->controls().startupBox->isChecked();
}

void QtSettingsDialog::SetStartupChecked(bool checked) {
  window_->controls().startupBox->setChecked(checked);
}

void QtSettingsDialog::SetStartupVisible(bool visible) {
  window_->controls().startupBox->setVisible(visible);
}

std::string QtSettingsDialog::LadybugCountText() const {
  // The text as it stands in the box, which need not be a number.
  return window_->controls().countBox->text().toStdString();
}

void QtSettingsDialog::SetLadybugCountText(const std::string& text) {
  window_->controls().countBox->setText(QString::fromStdString(text));
}

void QtSettingsDialog::Beep() { QApplication::beep(); }

void QtSettingsDialog::PlaceAt(ScreenPoint topLeft) { window_->move(topLeft.x, topLeft.y); }

void QtSettingsDialog::Show() {
  // A window manager drops the window's state when it is withdrawn, so the
  // hidden task-bar entry is written again before every showing.
  if (taskbarEntryRemoved_) SkipTaskbar(*window_);
  window_->show();
  window_->raise();
  // Reported on every call, also when the window was visible already.
  events_.Shown();
}

void QtSettingsDialog::Hide() { window_->hide(); }

void QtSettingsDialog::FocusDialog() {
  window_->activateWindow();
  // The focus goes to the window itself rather than to one of its controls.
  window_->setFocus(Qt::OtherFocusReason);
}

void QtSettingsDialog::RemoveTaskbarEntry() {
  // Remembered for later showings; the call below covers the window as it is now.
  taskbarEntryRemoved_ = true;
  SkipTaskbar(*window_);
}

std::string QtSettingsDialog::ScreenName() const {
  if (!window_->isVisible() || !window_->screen()) return {};
  return window_->screen()->name().toStdString();
}

bool QtSettingsDialog::PointerOnDialog() const {
  return window_->isVisible() && window_->underMouse();
}

}  // namespace dotwander
