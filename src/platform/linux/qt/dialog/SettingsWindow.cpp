#include "qt/dialog/SettingsWindow.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

#include "qt/dialog/DialogFont.h"
#include "qt/dialog/NumberBox.h"
#include "ui_SettingsWindow.h"

namespace dotwander {

SettingsWindow::SettingsWindow(SettingsDialogEvents& events)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      events_(events),
      ui_(std::make_unique<Ui::SettingsLayout>()) {
  // The .ui creates the controls in their tab order, addButton first, so the
  // focus chain needs no rearranging.
  ui_->setupUi(this);
  ApplyLookAndFeel();
  BuildPopupMenu();
  ui_->countBox->ReportTo(&events_);

  // Right presses are taken at the native window, before Qt hands the
  // focus to the control under the pointer: a right click opens the menu
  // and leaves the focus where it was, so a number typed into the box stays
  // as typed.
  winId();
  windowHandle()->installEventFilter(this);

  connect(ui_->okButton, &QPushButton::clicked, this, [this] { events_.Ok(); });
  connect(ui_->addButton, &QPushButton::clicked, this, [this] { events_.AddLadybug(); });
  ui_->homePageLink->installEventFilter(this);
}

SettingsWindow::~SettingsWindow() {
  // Hiding the window on its way out takes the focus from the box.
  ui_->countBox->ReportTo(nullptr);
}

void SettingsWindow::ApplyLookAndFeel() {
  setFont(DialogFont(font()));
  ui_->homePageLink->setFont(DialogFont(ui_->homePageLink->font()));
  // Qt's window colour is the face colour dialogs and buttons share; the
  // link label takes the palette's link colour.
  ui_->homePageLink->setForegroundRole(QPalette::Link);
  // The installed hicolor icon; a program run from its build tree has none.
  setWindowIcon(QIcon::fromTheme(QStringLiteral("dotwander")));
}

void SettingsWindow::BuildPopupMenu() {
  // Only the items the user can see; the menu's never-shown items are left
  // out rather than hidden.
  popupMenu_ = new QMenu(this);
  popupMenu_->setObjectName(QStringLiteral("PopupMenu"));
  popupMenu_->addActions({ui_->settingsAction, ui_->settingsSeparator, ui_->addAction,
                          ui_->addFiveAction, ui_->closeAllAction, ui_->aboutSeparator,
                          ui_->aboutAction, ui_->exitAction});
  popupMenu_->setDefaultAction(ui_->settingsAction);
}

void SettingsWindow::RunMenuCommand(const QAction* chosen) {
  if (chosen == ui_->settingsAction) events_.ShowSettings();
  if (chosen == ui_->addAction) events_.AddLadybug();
  if (chosen == ui_->addFiveAction) events_.AddFive();
  if (chosen == ui_->closeAllAction) events_.CloseAll();
  if (chosen == ui_->aboutAction) events_.OpenHomePage();
  if (chosen == ui_->exitAction) events_.Exit();
}

void SettingsWindow::PopUpMenu(QPoint at) {
  // exec() returns once the menu has closed, so the command runs after it.
  RunMenuCommand(popupMenu_->exec(at));
}

bool SettingsWindow::TakeRightPress(const QMouseEvent& press) {
  if (press.button() != Qt::RightButton) return false;
  const QWidget* target = childAt(mapFromGlobal(press.globalPosition().toPoint()));
  // The number box keeps its own edit menu.
  const QWidget* numberBox = ui_->countBox;
  if (target != nullptr && (target == numberBox || numberBox->isAncestorOf(target))) return false;
  PopUpMenu(press.globalPosition().toPoint());
  return true;
}

void SettingsWindow::contextMenuEvent(QContextMenuEvent* event) {
  // The menu key opens the menu at the client area's corner.
  const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, 0))
                                                                   : event->globalPos();
  event->accept();
  PopUpMenu(at);
}

void SettingsWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      auto* focusedButton = qobject_cast<QPushButton*>(focusWidget());
      (focusedButton != nullptr ? focusedButton : ui_->okButton)->click();
      event->accept();
      return;
    }
    case Qt::Key_Escape:
      // There is no cancel button, so Escape does nothing.
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
  // The dialog has no close box; a window manager's close request is
  // refused like Escape. The program ends through OK, Exit or the core.
  event->ignore();
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress)
    return TakeRightPress(*static_cast<QMouseEvent*>(event));
  if (watched == ui_->homePageLink && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton &&
        ui_->homePageLink->rect().contains(mouse->position().toPoint())) {
      events_.OpenHomePage();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace dotwander
