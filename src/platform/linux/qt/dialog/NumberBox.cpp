/*
 * Joins a line edit and two arrow buttons into one control and passes what the user does to the
 * events receiver. Key presses and focus losses of the edit are caught by an event filter before
 * the edit sees them, and arrow clicks and the Up and Down keys both end in Step(). The box never
 * changes its own text in answer to a step; a new text comes in through setText().
 */
#include "qt/dialog/NumberBox.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <memory>
#include <string>

#include "platform.h"

namespace dotwander {
namespace {

constexpr int kArrowWidth = 15;
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

QToolButton* MakeArrowButton(QWidget* parent, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  // A button that took the focus would leave it outside the edit; the constructor's pressed
  // handler sends it to the edit instead.
  button->setFocusPolicy(Qt::NoFocus);
  // A held button emits clicked again after 400 ms and then every 100 ms, and each click is one
  // step.
  button->setAutoRepeat(true);
  button->setAutoRepeatDelay(kRepeatDelayMs);
  button->setAutoRepeatInterval(kRepeatIntervalMs);
  return button;
}

// The text a key types, as the core judges it. X11 gives Delete the text
// DEL, though it types nothing, as on other systems.
std::string TypedText(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Delete) return {};
  return key.text().toStdString();
}

// Tells a focus loss to a menu or another window from a move within the dialog; any other reason,
// such as Tab or a mouse click, counts as another control.
NumberBoxFocusDestination Destination(Qt::FocusReason reason) {
  switch (reason) {
    case Qt::PopupFocusReason:
      return NumberBoxFocusDestination::PopupMenu;
    case Qt::ActiveWindowFocusReason:
      return NumberBoxFocusDestination::AnotherWindow;
    default:
      return NumberBoxFocusDestination::AnotherControl;
  }
}

}  // namespace

NumberBox::NumberBox(QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      up_(MakeArrowButton(this, Qt::UpArrow)),
      down_(MakeArrowButton(this, Qt::DownArrow)) {
  setFocusPolicy(Qt::StrongFocus);
  // Focus given to the box goes on to the edit, so callers need not know about the inner widget.
  setFocusProxy(edit_);
  edit_->installEventFilter(this);
  connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
  // Pressing an arrow puts the focus into the box, as clicking its text does.
  for (QToolButton* button : {up_, down_})
    connect(button, &QToolButton::pressed, this, [this] { edit_->setFocus(Qt::MouseFocusReason); });
}

QString NumberBox::text() const { return edit_->text(); }

void NumberBox::setText(const QString& text) { edit_->setText(text); }

void NumberBox::Step(int steps) {
  if (events_ != nullptr) events_->LadybugCountStepped(steps);
}

// Up and Down are taken even when there is no receiver; other keys then go to the edit untouched.
bool NumberBox::SwallowKey(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down) {
    Step(key.key() == Qt::Key_Up ? +1 : -1);
    return true;
  }
  if (events_ == nullptr) return false;
  // The receiver answers whether the key may be typed, while true from an event filter stops the
  // event, hence the negation.
  return !events_->LadybugCountKeyTyped(TypedText(key),
                                        QLocale::system().decimalPoint().toStdString());
}

bool NumberBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    if (event->type() == QEvent::KeyPress) return SwallowKey(*static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusOut && events_ != nullptr)
      events_->LadybugCountLeft(Destination(static_cast<QFocusEvent*>(event)->reason()));
  }
  return QWidget::eventFilter(watched, event);
}

void NumberBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // In a box of 60 by 21 the up arrow covers x 44 to 58 and y 1 to 9, the down arrow y 10 to 19,
  // which leaves one pixel of the edit's edge free around them.
  const int arrowLeft = width() - kArrowWidth;
  const int upHeight = height() / 2;
  edit_->setGeometry(0, 0, width(), height());
  // The edit runs beneath the arrows, so its text must end before them.
  edit_->setTextMargins(0, 0, kArrowWidth, 0);
  up_->setGeometry(arrowLeft - 1, 1, kArrowWidth, upHeight - 1);
  down_->setGeometry(arrowLeft - 1, upHeight, kArrowWidth, height() - upHeight - 1);
}

void NumberBox::contextMenuEvent(QContextMenuEvent* event) {
  // The arrows belong to the box too: they offer the edit's own menu, never
  // the dialog's.
  std::unique_ptr<QMenu> menu(edit_->createStandardContextMenu());
  // exec() returns once the menu has closed, so the menu can be deleted at the end of this method.
  menu->exec(event->globalPos());
  event->accept();
}

}  // namespace dotwander
