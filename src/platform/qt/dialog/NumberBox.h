// The number box countBox: an edit with two small arrow buttons. A QSpinBox
// cannot serve: it refuses a typed 500 with a maximum of 99, while this box
// must hold the text as typed until it loses the focus.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace dotwander {

class NumberBox : public QWidget {
  Q_OBJECT

 public:
  explicit NumberBox(QWidget* parent = nullptr);

  QString text() const;
  void setText(const QString& text);
  // Puts a number into the box, clamped into the box's limits.
  void setValue(int value);
  QLineEdit* lineEdit() const { return edit_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void StepBy(int delta);
  bool FilterKey(QKeyEvent& key);
  void ClampOnLeaving(Qt::FocusReason reason);

  QLineEdit* edit_;
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace dotwander
