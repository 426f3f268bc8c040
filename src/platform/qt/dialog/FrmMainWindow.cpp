#include "FrmMainWindow.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

#include "DialogFont.h"
#include "ui_frmMain.h"

namespace dotwander {
namespace {

constexpr QPoint kDialogPosition{593, 401};

}  // namespace

FrmMainWindow::FrmMainWindow(SettingsDialogEvents& events)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      events_(events),
      ui_(std::make_unique<Ui::frmMain>()) {
  // The .ui creates the controls in their tab order, Button1 first, so the
  // focus chain needs no rearranging.
  ui_->setupUi(this);
  ApplyLookAndFeel();
  BuildPopupMenu();
  move(kDialogPosition);

  // Right presses are taken at the native window, before Qt hands the
  // focus to the control under the pointer: a right click opens the menu
  // and leaves the focus where it was, so a number typed into the box stays
  // as typed.
  winId();
  windowHandle()->installEventFilter(this);

  connect(ui_->bOK, &QPushButton::clicked, this, [this] { events_.bOKClick(); });
  connect(ui_->Button1, &QPushButton::clicked, this, [this] { events_.Button1Click(); });
  ui_->lbHomePage->installEventFilter(this);
}

FrmMainWindow::~FrmMainWindow() = default;

void FrmMainWindow::ApplyLookAndFeel() {
  setFont(DialogFont(font()));
  ui_->lbHomePage->setFont(DialogFont(ui_->lbHomePage->font()));
  // Qt's window colour is the face colour dialogs and buttons share; the
  // link label takes the palette's link colour.
  ui_->lbHomePage->setForegroundRole(QPalette::Link);
  // The installed hicolor icon; a program run from its build tree has none.
  setWindowIcon(QIcon::fromTheme(QStringLiteral("dotwander")));
}

void FrmMainWindow::BuildPopupMenu() {
  // Only the items the user can see; the menu's never-shown items are left
  // out rather than hidden.
  popupMenu_ = new QMenu(this);
  popupMenu_->setObjectName(QStringLiteral("PopupMenu"));
  popupMenu_->addActions({ui_->Settings1, ui_->N2, ui_->pmiAdd, ui_->Add5flies1,
                          ui_->Closeallflies1, ui_->N4, ui_->pmiAbout, ui_->pmiExit});
  popupMenu_->setDefaultAction(ui_->Settings1);
}

void FrmMainWindow::RunMenuCommand(const QAction* chosen) {
  if (chosen == ui_->Settings1) events_.Settings1Click();
  if (chosen == ui_->pmiAdd) events_.pmiAddClick();
  if (chosen == ui_->Add5flies1) events_.Add5flies1Click();
  if (chosen == ui_->Closeallflies1) events_.Closeallflies1Click();
  if (chosen == ui_->pmiAbout) events_.pmiAboutClick();
  if (chosen == ui_->pmiExit) events_.pmiExitClick();
}

void FrmMainWindow::PopUpMenu(QPoint at) {
  // exec() returns once the menu has closed, so the command runs after it.
  RunMenuCommand(popupMenu_->exec(at));
}

bool FrmMainWindow::TakeRightPress(const QMouseEvent& press) {
  if (press.button() != Qt::RightButton) return false;
  const QWidget* target = childAt(mapFromGlobal(press.globalPosition().toPoint()));
  // The number box keeps its own edit menu.
  const QWidget* numberBox = ui_->sedFly;
  if (target != nullptr && (target == numberBox || numberBox->isAncestorOf(target))) return false;
  PopUpMenu(press.globalPosition().toPoint());
  return true;
}

void FrmMainWindow::contextMenuEvent(QContextMenuEvent* event) {
  // The menu key opens the menu at the client area's corner.
  const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, 0))
                                                                   : event->globalPos();
  event->accept();
  PopUpMenu(at);
}

void FrmMainWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      auto* focusedButton = qobject_cast<QPushButton*>(focusWidget());
      (focusedButton != nullptr ? focusedButton : ui_->bOK)->click();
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

void FrmMainWindow::closeEvent(QCloseEvent* event) {
  // The dialog has no close box; a window manager's close request is
  // refused like Escape. The program ends through OK, Exit or the core.
  event->ignore();
}

bool FrmMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress)
    return TakeRightPress(*static_cast<QMouseEvent*>(event));
  if (watched == ui_->lbHomePage && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton &&
        ui_->lbHomePage->rect().contains(mouse->position().toPoint())) {
      events_.lbHomePageClick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace dotwander
