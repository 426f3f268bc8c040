// A plain native window for the end-to-end tests that fills itself with one
// colour and writes what it receives to stdout, one line each:
//   size <width> <height>           when its size changes
//   focus in | focus out            keyboard focus
//   key <keysym in hex> <text>      a key press (the keysym the compositor's keymap gives)
//   press <x> <y> <button>          a pointer button press, window coordinates
// The tests put it under the ladybugs to see which keys and clicks reach the
// window that a user works in. Run with QT_QPA_PLATFORM=wayland or xcb.
//
//   input_recorder RRGGBB
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWidget>
#include <cstdio>

namespace {

class RecorderWindow : public QWidget {
 public:
  explicit RecorderWindow(QColor colour) : colour_(colour) {
    setWindowTitle("input_recorder");
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

  void resizeEvent(QResizeEvent* event) override {
    Print("size %d %d", event->size().width(), event->size().height());
  }

  void focusInEvent(QFocusEvent*) override { Print("focus in"); }
  void focusOutEvent(QFocusEvent*) override { Print("focus out"); }

  void keyPressEvent(QKeyEvent* event) override {
    const QByteArray name = QKeySequence(event->key()).toString().toUtf8();
    Print("key 0x%x %s", event->nativeVirtualKey(), name.isEmpty() ? "?" : name.constData());
  }

  void mousePressEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    Print("press %d %d %d", at.x(), at.y(), static_cast<int>(event->button()));
  }

 private:
  template <typename... Args>
  static void Print(const char* format, Args... args) {
    std::printf(format, args...);
    std::printf("\n");
    std::fflush(stdout);
  }

  QColor colour_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: input_recorder RRGGBB\n");
    return 2;
  }
  const QColor colour(QString("#") + argv[1]);
  if (!colour.isValid()) {
    std::fprintf(stderr, "input_recorder: not a colour: %s\n", argv[1]);
    return 2;
  }
  RecorderWindow window(colour);
  window.resize(640, 480);
  window.show();
  return app.exec();
}
