// The window of the settings dialog frmMain: the widgets laid out in
// SettingsWindow.ui, its keys, its link label and its context menu. It decides
// nothing; every command goes to the core's form logic.
#pragma once

#include <QWidget>
#include <memory>

#include "platform.h"

class QMenu;
class QMouseEvent;

namespace Ui {
class SettingsLayout;
}

namespace dotwander {

class SettingsWindow : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsWindow(SettingsDialogEvents& events);
  ~SettingsWindow() override;

  Ui::SettingsLayout& controls() { return *ui_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyLookAndFeel();
  void BuildPopupMenu();
  void RunMenuCommand(const QAction* chosen);
  void PopUpMenu(QPoint at);
  bool TakeRightPress(const QMouseEvent& press);

  SettingsDialogEvents& events_;
  std::unique_ptr<Ui::SettingsLayout> ui_;
  QMenu* popupMenu_ = nullptr;
};

}  // namespace dotwander
