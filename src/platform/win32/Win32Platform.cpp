#include "Win32Platform.h"

#include <commctrl.h>
#include <shellapi.h>

#include <unordered_set>

#include "CallbackGuard.h"
#include "CommandLine.h"
#include "RegistrySettingsStore.h"
#include "Win32LadybugWindow.h"
#include "Win32SettingsDialog.h"

namespace dotwander {
namespace {

constexpr const char* kApplicationWindowClass = "TApplication";
// Posted to the application window when a read of the monitors finds them
// changed without a message having said so.
constexpr UINT kMonitorsFoundChanged = WM_APP + 2;

LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Sent to every top-level window, hidden ones included, when monitors
  // come, go or change, and when a task bar changes a work area.
  const bool monitorsChanged = message == WM_DISPLAYCHANGE ||
                               (message == WM_SETTINGCHANGE && wParam == SPI_SETWORKAREA) ||
                               message == kMonitorsFoundChanged;
  // A window's DPI changed: a monitor's scale may have.
  const bool dpiChanged =
      message == WM_DPICHANGED || message == DesktopMapping::kCheckMonitorsMessage;
  if (monitorsChanged || dpiChanged) {
    auto* platform = reinterpret_cast<Win32Platform*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (platform) platform->CheckMonitors(monitorsChanged);
    if (dpiChanged) return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A zero-sized pop-up with a caption: visible, it gives the program its
// task-bar entry, titled with the application's title.
HWND CreateApplicationWindow() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &ApplicationWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, "MAINICON");
  windowClass.hIconSm = static_cast<HICON>(LoadImageA(instance, "MAINICON", IMAGE_ICON, 16, 16, 0));
  windowClass.lpszClassName = kApplicationWindowClass;
  RegisterClassExA(&windowClass);
  const int left = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int top = GetSystemMetrics(SM_CYSCREEN) / 2;
  return CreateWindowExA(0, kApplicationWindowClass, "",
                         WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                         left, top, 0, 0, nullptr, nullptr, instance, nullptr);
}

}  // namespace

Win32Platform::Win32Platform() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);
  applicationWindow_ = CreateApplicationWindow();
  mapping_ = std::make_unique<DesktopMapping>(applicationWindow_);
  mapping_->Refresh();
  SetWindowLongPtrA(applicationWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Platform::~Win32Platform() { DestroyWindow(applicationWindow_); }

void Win32Platform::SetProgramTitle(const std::string& title) {
  SetWindowTextA(applicationWindow_, title.c_str());
  SetEscapedFailureTitle(title);
}

void Win32Platform::RemoveTaskbarEntry() {
  applicationWindowRetired_ = true;
  ShowWindow(applicationWindow_, SW_HIDE);
}

void Win32Platform::ShowTaskbarEntryWithDialog(bool visible) {
  if (applicationWindowRetired_) return;
  ShowWindow(applicationWindow_, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
}

std::string Win32Platform::FirstArgument() const {
  return FirstCommandLineArgument(GetCommandLineA());
}

std::string Win32Platform::ModuleFileName() const {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string full(path, length);
  const auto slash = full.find_last_of("\\/");
  return slash == std::string::npos ? full : full.substr(slash + 1);
}

std::uintptr_t Win32Platform::ModuleRelativeAddress(const void* codeAddress) const {
  return reinterpret_cast<std::uintptr_t>(codeAddress) -
         reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr));
}

void Win32Platform::Dispatch(MSG& message) {
  if (dialogWindow_ != nullptr && IsDialogMessageA(dialogWindow_, &message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

void Win32Platform::RunMessageLoop() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) Dispatch(message);
}

void Win32Platform::EndMessageLoop() { PostQuitMessage(0); }

void Win32Platform::HandlePendingEvents() {
  // Under load some timer is always due, so "nothing pending" may never
  // come: a second tick of a timer already served here means everything
  // that was pending on entry has been handled.
  std::unordered_set<UINT_PTR> tickedTimers;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // the loop still has to see it
      return;
    }
    const bool timerAgain = message.message == WM_TIMER && message.hwnd == timerHost_.Window() &&
                            !tickedTimers.insert(message.wParam).second;
    Dispatch(message);
    if (timerAgain) return;
  }
}

void Win32Platform::ExitAtOnce(int exitCode) { ExitProcess(static_cast<UINT>(exitCode)); }

void Win32Platform::SetProgramEvents(ProgramEvents* events) { programEvents_ = events; }

void Win32Platform::ShowMessageBox(const std::string& title, const std::string& text,
                                   MessageBoxKind kind) {
  // Task-modal without an owner: centred on the screen, every window of
  // the program disabled meanwhile, timers still dispatched by the box.
  const UINT icon = kind == MessageBoxKind::Error ? MB_ICONERROR : 0;
  MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK | MB_TASKMODAL | icon);
}

std::unique_ptr<PlatformTimer> Win32Platform::CreateTimer(std::function<void()> onTick) {
  return std::make_unique<Win32Timer>(timerHost_, std::move(onTick));
}

std::unique_ptr<LadybugWindow> Win32Platform::CreateLadybugWindow(const std::string& name,
                                                                  LadybugWindowEvents& events) {
  return std::make_unique<Win32LadybugWindow>(applicationWindow_, name, events, presenter_,
                                              *mapping_);
}

std::unique_ptr<SettingsDialog> Win32Platform::CreateSettingsDialog(SettingsDialogEvents& events) {
  auto dialog = std::make_unique<Win32SettingsDialog>(
      applicationWindow_, events, *mapping_,
      [this](bool visible) { ShowTaskbarEntryWithDialog(visible); },
      [this] {
        // Requests come through the dialog, which the core's form owns and
        // which exists only while the form takes the program's events.
        if (programEvents_) programEvents_->EndRequested();
      });
  dialogWindow_ = dialog->Window();
  return dialog;
}

std::unique_ptr<SettingsStore> Win32Platform::OpenSettingsStore() {
  return RegistrySettingsStore::Open();
}

namespace {

const Monitor* PrimaryOf(const Monitors& monitors) {
  for (const Monitor& monitor : monitors) {
    if (monitor.primary) return &monitor;
  }
  return monitors.empty() ? nullptr : &monitors.front();
}

}  // namespace

PixelSize Win32Platform::PrimaryScreenSize() {
  mapping_->Refresh();
  if (const Monitor* primary = PrimaryOf(mapping_->Desktop().LogicalMonitors())) {
    return {primary->area.width, primary->area.height};
  }
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

PixelSize Win32Platform::WorkAreaSize() {
  mapping_->Refresh();
  if (const Monitor* primary = PrimaryOf(mapping_->Desktop().LogicalMonitors())) {
    return primary->workArea;
  }
  RECT area{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) return PrimaryScreenSize();
  return {area.right - area.left, area.bottom - area.top};
}

Monitors Win32Platform::DesktopMonitors() {
  // The system's virtual screen already puts the primary's top-left at 0,0.
  // Wine follows the X server's monitors as they change but sends no
  // WM_DISPLAYCHANGE for it, and ladybugs left off the desktop would creep
  // back for minutes. Reported after the handler that read them, as the
  // message would have been.
  if (mapping_->Refresh()) PostMessageA(applicationWindow_, kMonitorsFoundChanged, 0, 0);
  const Monitors& monitors = mapping_->Desktop().LogicalMonitors();
  if (monitors.empty()) return Platform::DesktopMonitors();
  return monitors;
}

void Win32Platform::CheckMonitors(bool alwaysReport) {
  const bool changed = mapping_->Refresh();
  if ((changed || alwaysReport) && programEvents_) programEvents_->MonitorsChanged();
}

ScreenPoint Win32Platform::CursorPosition() {
  // The pointer cannot be read while another desktop (a locked screen) is
  // active; the last position read stands in for it.
  POINT point{};
  if (GetCursorPos(&point)) lastCursorPosition_ = mapping_->Desktop().ToLogical({point.x, point.y});
  return lastCursorPosition_;
}

KeySnapshot Win32Platform::TakeKeySnapshot() {
  // The core's key codes are the virtual-key codes.
  static_assert(static_cast<int>(KeyCode::PageUp) == VK_PRIOR);
  static_assert(static_cast<int>(KeyCode::LeftShift) == VK_LSHIFT);
  static_assert(static_cast<int>(KeyCode::IntlBackslash) == VK_OEM_102);
  KeySnapshot keys;
  for (int code = 1; code <= 255; ++code) {
    // Bit 15: down now; bit 0: pressed since the previous query.
    if ((GetAsyncKeyState(code) & 0x8001) != 0) keys.Set(static_cast<KeyCode>(code));
  }
  return keys;
}

std::uint32_t Win32Platform::MillisecondCount() { return GetTickCount(); }

void Win32Platform::OpenUrl(const std::string& url) {
  ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

std::unique_ptr<Platform> CreatePlatform(int /*argc*/, char** /*argv*/) {
  return std::make_unique<Win32Platform>();
}

}  // namespace dotwander
