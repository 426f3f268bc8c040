#include "NumberBox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <memory>

#include "app/LadybugCount.h"

namespace dotwander {
namespace {

constexpr int kArrowWidth = 15;
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

QToolButton* MakeArrowButton(QWidget* parent, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRepeat(true);
  button->setAutoRepeatDelay(kRepeatDelayMs);
  button->setAutoRepeatInterval(kRepeatIntervalMs);
  return button;
}

// Digits, signs and the decimal separator may be typed; so may control
// characters (Backspace, Ctrl+C, ...) and keys that type nothing.
bool IsTypeable(const QString& typed) {
  if (typed.isEmpty()) return true;
  if (typed.size() == 1 && (typed.front().unicode() < 0x20 || typed.front().unicode() == 0x7f))
    return true;
  if (typed == QLocale::system().decimalPoint()) return true;
  return std::all_of(typed.begin(), typed.end(),
                     [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-'; });
}

}  // namespace

NumberBox::NumberBox(QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      up_(MakeArrowButton(this, Qt::UpArrow)),
      down_(MakeArrowButton(this, Qt::DownArrow)) {
  setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(edit_);
  edit_->installEventFilter(this);
  connect(up_, &QToolButton::clicked, this, [this] { StepBy(+1); });
  connect(down_, &QToolButton::clicked, this, [this] { StepBy(-1); });
  // Pressing an arrow puts the focus into the box, as clicking its text does.
  for (QToolButton* button : {up_, down_})
    connect(button, &QToolButton::pressed, this, [this] { edit_->setFocus(Qt::MouseFocusReason); });
  setValue(5);
}

QString NumberBox::text() const { return edit_->text(); }

void NumberBox::setText(const QString& text) { edit_->setText(text); }

void NumberBox::setValue(int value) { setText(QString::number(ClampLadybugCount(value))); }

void NumberBox::StepBy(int delta) {
  // Stepping starts from the value as read, not clamped, so a typed -5
  // steps up to the lower limit rather than to 2.
  const long long next = static_cast<long long>(ReadLadybugCount(text().toStdString())) + delta;
  setValue(static_cast<int>(std::clamp<long long>(next, INT_MIN, INT_MAX)));
}

bool NumberBox::FilterKey(QKeyEvent& key) {
  if (key.key() == Qt::Key_Up || key.key() == Qt::Key_Down) {
    StepBy(key.key() == Qt::Key_Up ? +1 : -1);
    return true;
  }
  if (IsTypeable(key.text())) return false;
  QApplication::beep();
  return true;
}

void NumberBox::ClampOnLeaving(Qt::FocusReason reason) {
  // Opening a menu or switching to another program does not leave the box.
  if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
  const int value = ReadLadybugCount(text().toStdString());
  if (ClampLadybugCount(value) != value) setValue(value);
}

bool NumberBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    if (event->type() == QEvent::KeyPress) return FilterKey(*static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::FocusOut)
      ClampOnLeaving(static_cast<QFocusEvent*>(event)->reason());
  }
  return QWidget::eventFilter(watched, event);
}

void NumberBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int arrowLeft = width() - kArrowWidth;
  const int upHeight = height() / 2;
  edit_->setGeometry(0, 0, width(), height());
  edit_->setTextMargins(0, 0, kArrowWidth, 0);
  up_->setGeometry(arrowLeft - 1, 1, kArrowWidth, upHeight - 1);
  down_->setGeometry(arrowLeft - 1, upHeight, kArrowWidth, height() - upHeight - 1);
}

void NumberBox::contextMenuEvent(QContextMenuEvent* event) {
  // The arrows belong to the box too: they offer the edit's own menu, never
  // the dialog's.
  std::unique_ptr<QMenu> menu(edit_->createStandardContextMenu());
  menu->exec(event->globalPos());
  event->accept();
}

}  // namespace dotwander
