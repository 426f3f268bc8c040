#include "Win32LadybugWindow.h"

#include "CallbackGuard.h"
#include "Error.h"
#include "Win32Text.h"

namespace dotwander {
namespace {

constexpr const char* kLadybugWindowClass = "TFlyWindow";

void RegisterLadybugWindowClass(WNDPROC windowProc) {
  static const bool registered = [windowProc] {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.lpszClassName = kLadybugWindowClass;
    return RegisterClassExA(&windowClass) != 0;
  }();
  (void)registered;
}

}  // namespace

Win32LadybugWindow::Win32LadybugWindow(HWND applicationWindow, const std::string& name,
                                       LadybugWindowEvents& events,
                                       LayeredFramePresenter& presenter)
    : events_(events), presenter_(presenter) {
  RegisterLadybugWindowClass(&Win32LadybugWindow::WindowProc);
  // Control-parent from the start, so the extended style is never 0 and a
  // 0 from SetWindowLongA below can only mean failure.
  window_ = CreateWindowExA(WS_EX_CONTROLPARENT, kLadybugWindowClass, name.c_str(), WS_POPUP, 0, 0,
                            40, 40, applicationWindow, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window_ == nullptr) throw ComponentError(SystemErrorText(GetLastError()));
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // Set apart from the creation, so that a refusal leaves a window that
  // exists and says why with each frame, rather than no ladybug at all.
  const LONG style = GetWindowLongA(window_, GWL_EXSTYLE);
  if (SetWindowLongA(window_, GWL_EXSTYLE, style | WS_EX_LAYERED) == 0) {
    layeredStyleError_ = SystemErrorText(GetLastError());
  }
}

Win32LadybugWindow::~Win32LadybugWindow() {
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void Win32LadybugWindow::MoveTo(ScreenPoint topLeft) {
  SetWindowPos(window_, nullptr, topLeft.x, topLeft.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

PresentOutcome Win32LadybugWindow::Present(const FrameImageView& image) {
  RECT bounds{};
  GetWindowRect(window_, &bounds);
  if (image.width > 0 && image.height > 0 &&
      (bounds.right - bounds.left != image.width || bounds.bottom - bounds.top != image.height)) {
    SetWindowPos(window_, nullptr, 0, 0, image.width, image.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  return {layeredStyleError_, presenter_.Present(window_, image)};
}

void Win32LadybugWindow::ShowAndRaise() {
  OwnByDesktop();
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32LadybugWindow::Hide() { ShowWindow(window_, SW_HIDE); }

void Win32LadybugWindow::SetTopmost(bool onTop) {
  // Without SWP_NOACTIVATE every new ladybug would take the keyboard focus
  // from whatever had it (the settings dialog, another program).
  OwnByDesktop();
  SetWindowPos(window_, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Win32LadybugWindow::OwnByDesktop() {
  // An owned window has no task-bar button; the desktop as owner also frees
  // the ladybug from the application window's place in the z-order.
  SetWindowLongPtrA(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(GetDesktopWindow()));
}

LRESULT CALLBACK Win32LadybugWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  auto* self = reinterpret_cast<Win32LadybugWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self != nullptr) {
    switch (message) {
      case WM_MOUSEMOVE:
        GuardCallback([self] { self->events_.PointerMovedOver(); });
        return 0;
      case WM_LBUTTONDBLCLK:
        GuardCallback([self] { self->events_.DoubleClicked(); });
        return 0;
      case WM_CLOSE:
        // A ladybug is never the main form: closing one hides it.
        ShowWindow(window, SW_HIDE);
        return 0;
      default:
        break;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace dotwander
