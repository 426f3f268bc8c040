// The number box countBox: an edit with two small arrow buttons. A QSpinBox
// cannot serve: it refuses a typed 500 with a maximum of 99, while this box
// must hold the text as typed until it loses the focus. It decides nothing:
// keys, arrow steps and focus losses go to the core, which answers through
// the dialog (setText, a beep).
#pragma once

#include <QWidget>

class QKeyEvent;
class QLineEdit;
class QToolButton;

namespace dotwander {

class SettingsDialogEvents;

class NumberBox : public QWidget {
  Q_OBJECT

 public:
  explicit NumberBox(QWidget* parent = nullptr);

  // Where the box reports; nowhere until set, nor once set to nullptr: a
  // box being destroyed still loses the focus, and its core may be gone.
  void ReportTo(SettingsDialogEvents* events) { events_ = events; }

  QString text() const;
  void setText(const QString& text);
  QLineEdit* lineEdit() const { return edit_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Step(int steps);
  // Whether the key goes no further than the box.
  bool SwallowKey(const QKeyEvent& key);

  QLineEdit* edit_;
  QToolButton* up_;
  QToolButton* down_;
  SettingsDialogEvents* events_ = nullptr;
};

}  // namespace dotwander
