// The Windows platform layer driven directly, for the end-to-end tests: it
// shows ladybug windows with images of any density or scale, which the core
// may not draw yet, and reports where the platform put them and what it
// reports of the desktop, in JSON lines.
//
//   platformprobe <x> <y> <width>x<height>@<scale> ...
//       one ladybug window moved to the logical x, y, then shown with each
//       image in turn (transparent pixels), its physical rectangle printed
//       after each; then the monitors and the cursor as the core sees them.
//       A whole scale (1, 2, 3) is an image of that density; any other
//       (1.25) one resampled to that scale from the density above it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Win32Platform.h"
#include "render/SpriteDensity.h"

namespace {

class NoEvents final : public dotwander::LadybugWindowEvents {
 public:
  void PointerMovedOver() override {}
  void DoubleClicked() override {}
};

BOOL CALLBACK FindWindowByTitle(HWND window, LPARAM found) {
  char title[64] = {};
  GetWindowTextA(window, title, sizeof title);
  if (std::string(title) == "frmPngFlyProbe") {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

void PrintWindowRect(const char* image) {
  HWND window = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindWindowByTitle, reinterpret_cast<LPARAM>(&window));
  RECT bounds{};
  GetWindowRect(window, &bounds);
  std::printf("{\"image\": \"%s\", \"rect\": [%ld,%ld,%ld,%ld]}\n", image, bounds.left, bounds.top,
              bounds.right - bounds.left, bounds.bottom - bounds.top);
}

}  // namespace

int main(int argc, char** argv) {
  using SetProcessContextFunction = BOOL(WINAPI*)(HANDLE);
  // What the program's manifest declares: per monitor, version 2.
  if (const auto setContext =
          reinterpret_cast<SetProcessContextFunction>(reinterpret_cast<void (*)()>(
              GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDpiAwarenessContext")))) {
    setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));
  }
  if (argc < 4) {
    std::fprintf(stderr, "usage: platformprobe <x> <y> <width>x<height>@<scale> ...\n");
    return 64;
  }
  auto platform = dotwander::CreatePlatform(argc, argv);
  NoEvents events;
  auto window = platform->CreateLadybugWindow("frmPngFlyProbe", events);
  window->MoveTo({std::atoi(argv[1]), std::atoi(argv[2])});
  for (int i = 3; i < argc; ++i) {
    int width = 0;
    int height = 0;
    double scale = 0;
    if (std::sscanf(argv[i], "%dx%d@%lf", &width, &height, &scale) != 3 || scale < 1) return 64;
    const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
    dotwander::FrameImageView image{width, height, pixels.data(),
                                    dotwander::SpriteDensityFor(scale)};
    if (!dotwander::IsWholeScale(scale)) image.scale = scale;
    window->Present(image);
    if (i == 3) window->ShowAndRaise();
    PrintWindowRect(argv[i]);
  }
  for (const dotwander::Monitor& monitor : platform->DesktopMonitors()) {
    std::printf("{\"monitor\": [%d,%d,%d,%d], \"scale\": %g, \"primary\": %d}\n", monitor.area.x,
                monitor.area.y, monitor.area.width, monitor.area.height, monitor.scale,
                monitor.primary ? 1 : 0);
  }
  const dotwander::PixelSize screen = platform->PrimaryScreenSize();
  std::printf("{\"screen\": [%d,%d]}\n", screen.width, screen.height);
  POINT physical{};
  GetCursorPos(&physical);
  const dotwander::ScreenPoint logical = platform->CursorPosition();
  std::printf("{\"cursor\": [%d,%d], \"physical_cursor\": [%ld,%ld]}\n", logical.x, logical.y,
              physical.x, physical.y);
  return 0;
}
