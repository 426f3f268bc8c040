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
                                       LayeredFramePresenter& presenter, DesktopMapping& mapping)
    : events_(events), presenter_(presenter), mapping_(mapping) {
  RegisterLadybugWindowClass(&Win32LadybugWindow::WindowProc);
  // Control-parent from the start, so the extended style is never 0 and a
  // 0 from SetWindowLongA below can only mean failure.
  window_ = CreateWindowExA(WS_EX_CONTROLPARENT, kLadybugWindowClass, name.c_str(), WS_POPUP, 0, 0,
                            kCreatedSide, kCreatedSide, applicationWindow, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  if (window_ == nullptr) throw ComponentError(SystemErrorText(GetLastError()));
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  mapping_.Add(this);
  // Set apart from the creation, so that a refusal leaves a window that
  // exists and says why with each frame, rather than no ladybug at all.
  const LONG style = GetWindowLongA(window_, GWL_EXSTYLE);
  if (SetWindowLongA(window_, GWL_EXSTYLE, style | WS_EX_LAYERED) == 0) {
    layeredStyleError_ = SystemErrorText(GetLastError());
  }
}

Win32LadybugWindow::~Win32LadybugWindow() {
  mapping_.Remove(this);
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void Win32LadybugWindow::MoveTo(ScreenPoint topLeft) {
  logicalTopLeft_ = topLeft;
  SetPhysicalBounds({});
}

void Win32LadybugWindow::PlaceAgain() { SetPhysicalBounds({}); }

void Win32LadybugWindow::SetPhysicalBounds(PixelSize physicalSize) {
  RECT bounds{};
  GetWindowRect(window_, &bounds);
  const ScreenPoint at = mapping_.Desktop().WindowToPhysical(logicalTopLeft_, logicalSize_);
  const bool moves = at.x != bounds.left || at.y != bounds.top;
  const bool resizes =
      physicalSize.width > 0 && (physicalSize.width != bounds.right - bounds.left ||
                                 physicalSize.height != bounds.bottom - bounds.top);
  if (!moves && !resizes) return;
  SetWindowPos(window_, nullptr, at.x, at.y, physicalSize.width, physicalSize.height,
               (moves ? 0 : SWP_NOMOVE) | (resizes ? 0 : SWP_NOSIZE) | SWP_NOZORDER |
                   SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

PresentOutcome Win32LadybugWindow::Present(const FrameImageView& image) {
  // One image pixel is one physical pixel: the core drew the image for the
  // scale of the monitor the ladybug is on, at a whole density (80 x 80 at
  // 192 DPI) or resampled to the monitor's own scale (50 x 50 at 120 DPI,
  // 60 x 60 at 144), and either way it covers its logical box. A change of
  // scale changes the logical size and with it the monitor that places the
  // window.
  if (image.width > 0 && image.height > 0) {
    logicalSize_ = image.DesktopSize();
    SetPhysicalBounds({image.width, image.height});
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
      case WM_DPICHANGED:
        // Sent when the window moved onto a monitor of another DPI, or the
        // monitor's DPI changed. The size the system suggests is not taken:
        // the core chooses the image for the monitor, and the window is as
        // large as the image. The monitors are read again, in case a scale
        // changed: the core then hears of it (ProgramEvents::MonitorsChanged)
        // and draws the ladybug again for the new scale, whole or not. A
        // ladybug that walked onto another monitor is drawn for it with
        // its step.
        self->mapping_.RequestCheck();
        return 0;
      default:
        break;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace dotwander
