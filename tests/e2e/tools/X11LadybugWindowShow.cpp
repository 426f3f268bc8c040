// Shows one ladybug window through the X11 backend, as the program would,
// with a picture of any size and density the core may draw: an opaque disc
// filling the picture, clear around it. Lets a test look at the platform's
// side of a density before the core draws it.
//
//   x11_ladybug_window <x> <y> <width> <height> <density>
//   x11_ladybug_window <x> <y> frame <frame name> <scale>
//
// places the window at desktop point x, y, prints "ready <window id>" once
// the window is shown and stays until its standard input closes. The
// second form shows a frame of the sprite set (no shade) as the core draws
// it for a monitor of that scale, resampled at a fractional one, and hides
// the window on a double-click as a ladybug does.
#include <unistd.h>

#include <QGuiApplication>
#include <QSocketNotifier>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/FrameCompositor.h"
#include "x11/X11Backend.h"
#include "x11/X11LadybugWindow.h"
#include "x11/X11Monitor.h"

namespace {

class NoEvents final : public dotwander::LadybugWindowEvents {
 public:
  void PointerMovedOver() override {}
  void DoubleClicked() override {
    if (window) window->Hide();
  }
  dotwander::LadybugWindow* window = nullptr;  // hidden on a double-click
};

std::vector<std::uint8_t> Disc(int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
  const double radiusX = width / 2.0, radiusY = height / 2.0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = (x + 0.5 - radiusX) / radiusX, dy = (y + 0.5 - radiusY) / radiusY;
      if (dx * dx + dy * dy > 1.0) continue;
      std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      pixel[2] = 0xd0;  // red, opaque
      pixel[3] = 0xff;
    }
  }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: x11_ladybug_window <x> <y> <width> <height> <density>\n"
                 "       x11_ladybug_window <x> <y> frame <frame name> <scale>\n");
    return 2;
  }
  const dotwander::ScreenPoint place{std::atoi(argv[1]), std::atoi(argv[2])};
  const bool frame = std::string(argv[3]) == "frame";
  const int width = frame ? 1 : std::atoi(argv[3]), height = frame ? 1 : std::atoi(argv[4]);
  const int density = frame ? 1 : std::atoi(argv[5]);
  const double scale = frame ? std::atof(argv[5]) : 0;
  if (width <= 0 || height <= 0 || density <= 0 || (frame && !(scale >= 1 && scale <= 3))) {
    std::fprintf(stderr, "x11_ladybug_window: sizes, density and scale must be positive\n");
    return 2;
  }
  std::string error;
  const auto connection = dotwander::X11Monitor::Connect(error);
  if (!connection) {
    std::fprintf(stderr, "x11_ladybug_window: %s\n", error.c_str());
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication application(argc, argv);
  dotwander::X11Backend backend(*connection, [] {});
  if (const auto failure = backend.InputWatchFailure()) {
    std::fprintf(stderr, "x11_ladybug_window: %s\n", failure->c_str());
    return 1;
  }
  NoEvents events;
  const auto window = backend.CreateLadybugWindow("frmPngFlyShown", events);
  std::vector<std::uint8_t> pixels = Disc(width, height);
  dotwander::FrameImageView image{width, height, pixels.data(), density};
  dotwander::FrameCompositor compositor;
  if (frame) {
    image = compositor.ComposeAtScale(argv[4], dotwander::ShadeOverlay(), scale);
    events.window = window.get();
  }
  window->MoveTo(place);
  window->Present(image);
  window->ShowAndRaise();
  window->SetTopmost(true);
  backend.Flush();

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[64];
    if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) QGuiApplication::quit();
  });
  const auto id = static_cast<const dotwander::X11LadybugWindow&>(*window).NativeWindow();
  std::printf("ready %u\n", static_cast<unsigned>(id));
  std::fflush(stdout);
  return QGuiApplication::exec();
}
