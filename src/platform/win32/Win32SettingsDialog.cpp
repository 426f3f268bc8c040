#include "Win32SettingsDialog.h"

#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "CallbackGuard.h"
#include "DialogPixelLayout.h"
#include "Error.h"
#include "ResourceIds.h"
#include "Win32Dpi.h"
#include "Win32Text.h"
#include "app/LadybugCount.h"

namespace dotwander {
namespace {

constexpr const char* kDialogResource = "TFRMMAIN";
constexpr const char* kMenuResource = "POPUPMENU";
// Window message that closes the main form, sent by whoever started us.
constexpr UINT kEndProgramMessage = 0x0468;

INT_PTR Answer(HWND dialog, LRESULT result) {
  SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
  return TRUE;
}

HFONT LinkFontLike(HFONT font) {
  LOGFONTA description{};
  GetObjectA(font, sizeof description, &description);
  description.lfWeight = FW_BOLD;
  description.lfUnderline = TRUE;
  return CreateFontIndirectA(&description);
}

void ReleaseFont(HFONT& font) {
  if (font != nullptr) DeleteObject(font);
  font = nullptr;
}

}  // namespace

Win32SettingsDialog::Win32SettingsDialog(HWND applicationWindow, SettingsDialogEvents& events,
                                         const DesktopMapping& mapping,
                                         std::function<void(bool visible)> visibilityChanged,
                                         std::function<void()> endRequested)
    : events_(events),
      endRequested_(std::move(endRequested)),
      visibilityChanged_(std::move(visibilityChanged)),
      mapping_(mapping) {
  CreateDialogParamA(GetModuleHandleA(nullptr), kDialogResource, applicationWindow,
                     &Win32SettingsDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  if (dialog_ == nullptr) throw ComponentError(SystemErrorText(GetLastError()));
}

Win32SettingsDialog::~Win32SettingsDialog() {
  RemoveWindowSubclass(GetDlgItem(dialog_, IDC_COUNT_BOX), &Win32SettingsDialog::NumberBoxProc, 0);
  SetWindowLongPtrA(dialog_, DWLP_USER, 0);
  DestroyWindow(dialog_);
  if (menu_ != nullptr) DestroyMenu(menu_);
  ReleaseFont(createdLinkFont_);
  ReleaseFont(scaledFont_);
  ReleaseFont(scaledLinkFont_);
}

bool Win32SettingsDialog::OnTopChecked() const {
  return IsDlgButtonChecked(dialog_, IDC_ON_TOP) == BST_CHECKED;
}

void Win32SettingsDialog::SetOnTopChecked(bool checked) {
  CheckDlgButton(dialog_, IDC_ON_TOP, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool Win32SettingsDialog::StartupChecked() const {
  return IsDlgButtonChecked(dialog_, IDC_STARTUP) == BST_CHECKED;
}

void Win32SettingsDialog::SetStartupChecked(bool checked) {
  CheckDlgButton(dialog_, IDC_STARTUP, checked ? BST_CHECKED : BST_UNCHECKED);
}

void Win32SettingsDialog::SetStartupVisible(bool visible) {
  ShowWindow(GetDlgItem(dialog_, IDC_STARTUP), visible ? SW_SHOW : SW_HIDE);
}

std::string Win32SettingsDialog::LadybugCountText() const {
  return WindowText(GetDlgItem(dialog_, IDC_COUNT_BOX));
}

void Win32SettingsDialog::SetLadybugCountText(const std::string& text) {
  SetDlgItemTextA(dialog_, IDC_COUNT_BOX, text.c_str());
}

void Win32SettingsDialog::Beep() { MessageBeep(0); }

void Win32SettingsDialog::PlaceAt(ScreenPoint topLeft) {
  const ScreenPoint at = mapping_.Desktop().ToPhysical(topLeft);
  SetWindowPos(dialog_, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A hidden window may not hear that it is now on a monitor of another
  // DPI; it is laid out for that monitor before it is first shown.
  UseDpi(MonitorDpi(MonitorFromWindow(dialog_, MONITOR_DEFAULTTONEAREST)));
}

void Win32SettingsDialog::Show() {
  visibilityChanged_(true);
  events_.Shown();
  ShowWindow(dialog_, SW_SHOW);
  SetForegroundWindow(dialog_);
}

void Win32SettingsDialog::Hide() {
  ShowWindow(dialog_, SW_HIDE);
  visibilityChanged_(false);
}

void Win32SettingsDialog::FocusDialog() {
  focusOnActivate_ = dialog_;
  SetFocus(dialog_);
}

INT_PTR CALLBACK Win32SettingsDialog::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Win32SettingsDialog*>(lParam);
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    self->dialog_ = dialog;
    self->Initialise();
    return FALSE;  // no control takes the focus: the dialog decides on showing
  }
  auto* self = reinterpret_cast<Win32SettingsDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (self == nullptr) return FALSE;
  INT_PTR result = FALSE;
  GuardCallback([&] { result = self->HandleMessage(message, wParam, lParam); });
  return result;
}

void Win32SettingsDialog::Initialise() {
  // The dialog's geometry is its own at every DPI: the dialog manager of
  // newer systems must not rescale it by its rules.
  KeepDialogLayoutToItself(dialog_);
  layout_ = LoadDialogPixelLayout(kDialogResource);
  HWND numberBox = GetDlgItem(dialog_, IDC_COUNT_BOX);
  HWND arrows = GetDlgItem(dialog_, IDC_COUNT_ARROWS);
  // The arrows' steps are all 1 however long they are held, and the text
  // is the core's to change (no UDS_SETBUDDYINT), so a typed 500 stays 500
  // until the box loses the focus. The range only sets which arrow counts
  // up.
  SendMessageA(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(numberBox), 0);
  SendMessageA(arrows, UDM_SETRANGE32, kFewestLadybugs, kMostLadybugs);
  UDACCEL singleSteps{0, 1};
  SendMessageA(arrows, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&singleSteps));
  SetWindowSubclass(numberBox, &Win32SettingsDialog::NumberBoxProc, 0,
                    reinterpret_cast<DWORD_PTR>(this));
  char separator[8] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) > 0) {
    decimalSeparator_ = separator;
  }

  createdFont_ = reinterpret_cast<HFONT>(SendMessageA(dialog_, WM_GETFONT, 0, 0));
  createdFontDpi_ = WindowDpi(dialog_);
  createdLinkFont_ = LinkFontLike(createdFont_);
  SendMessageA(GetDlgItem(dialog_, IDC_HOME_PAGE_LINK), WM_SETFONT,
               reinterpret_cast<WPARAM>(createdLinkFont_), FALSE);
  LayOut(createdFontDpi_);

  menu_ = LoadMenuA(GetModuleHandleA(nullptr), kMenuResource);
  SetMenuDefaultItem(GetSubMenu(menu_, 0), IDM_SETTINGS, FALSE);

  HINSTANCE instance = GetModuleHandleA(nullptr);
  if (auto* small = static_cast<HICON>(LoadImageA(instance, "MAINICON", IMAGE_ICON, 16, 16, 0))) {
    SendMessageA(dialog_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  }
  if (HICON big = LoadIconA(instance, "MAINICON")) {
    SendMessageA(dialog_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  }
}

void Win32SettingsDialog::UseDpi(int dpi) {
  if (dpi == layoutDpi_) return;
  SetFonts(dpi);
  LayOut(dpi);
}

void Win32SettingsDialog::SetFonts(int dpi) {
  HFONT font = createdFont_;
  HFONT linkFont = createdLinkFont_;
  if (dpi != createdFontDpi_ && layout_ && layout_->fontPoints > 0) {
    ReleaseFont(scaledFont_);
    ReleaseFont(scaledLinkFont_);
    LOGFONTA description{};
    GetObjectA(createdFont_, sizeof description, &description);
    description.lfHeight = -MulDiv(layout_->fontPoints, dpi, 72);
    description.lfWidth = 0;
    scaledFont_ = CreateFontIndirectA(&description);
    scaledLinkFont_ = LinkFontLike(scaledFont_);
    font = scaledFont_;
    linkFont = scaledLinkFont_;
  }
  // The controls only: the dialog keeps the font it made, which it deletes
  // itself.
  HWND link = GetDlgItem(dialog_, IDC_HOME_PAGE_LINK);
  for (HWND child = GetWindow(dialog_, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(child == link ? linkFont : font),
                 TRUE);
  }
}

void Win32SettingsDialog::LayOut(int dpi) {
  layoutDpi_ = dpi;
  if (layout_) ApplyDialogPixelLayout(dialog_, ScaleDialogPixelLayout(*layout_, dpi), dpi);
  // The layout gives the whole number box; its arrows take its right edge.
  HWND numberBox = GetDlgItem(dialog_, IDC_COUNT_BOX);
  HWND arrows = GetDlgItem(dialog_, IDC_COUNT_ARROWS);
  RECT box{};
  GetWindowRect(numberBox, &box);
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&box), 2);
  const int arrowsWidth = SystemMetricForDpi(SM_CXVSCROLL, dpi);
  SetWindowPos(numberBox, nullptr, 0, 0, box.right - box.left - arrowsWidth, box.bottom - box.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(arrows, nullptr, box.right - arrowsWidth, box.top, arrowsWidth, box.bottom - box.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR Win32SettingsDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom != IDC_COUNT_ARROWS || header->code != UDN_DELTAPOS) return FALSE;
      events_.LadybugCountStepped(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
      return Answer(dialog_, TRUE);  // the arrows keep no position of their own
    }
    case WM_CONTEXTMENU:
      OnContextMenu(reinterpret_cast<HWND>(wParam), lParam);
      return TRUE;
    case kEndProgramMessage:
    case WM_CLOSE:
      endRequested_();
      return Answer(dialog_, 0);
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam) != WA_INACTIVE);
      return Answer(dialog_, 0);
    case WM_SETFOCUS:
      // The dialog's own window may hold the focus (Shown puts it there,
      // so that Enter clicks OK); do not hand it on to the first control.
      return Answer(dialog_, 0);
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) != GetDlgItem(dialog_, IDC_HOME_PAGE_LINK)) return FALSE;
      SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_HOTLIGHT));
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_DPICHANGED: {
      // Onto a monitor of another DPI, or the monitor's DPI changed: the
      // dialog keeps its own layout at the new DPI, at the place suggested.
      const RECT suggested = *reinterpret_cast<const RECT*>(lParam);
      UseDpi(LOWORD(wParam));
      SetWindowPos(dialog_, nullptr, suggested.left, suggested.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      mapping_.RequestCheck();
      return Answer(dialog_, 0);
    }
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) != GetDlgItem(dialog_, IDC_HOME_PAGE_LINK)) return FALSE;
      SetCursor(LoadCursorA(nullptr, IDC_HAND));
      return Answer(dialog_, TRUE);
    default:
      return FALSE;
  }
}

void Win32SettingsDialog::OnCommand(int id, int code) {
  switch (id) {
    case IDOK:
      if (code == BN_CLICKED) events_.Ok();
      break;
    case IDC_ADD_BUTTON:
      if (code == BN_CLICKED) events_.AddLadybug();
      break;
    case IDC_HOME_PAGE_LINK:
      if (code == STN_CLICKED) events_.OpenHomePage();
      break;
    default:
      break;  // IDCANCEL (Escape) included: the dialog has no cancel button
  }
}

void Win32SettingsDialog::OnContextMenu(HWND clicked, LPARAM screenPoint) {
  // The arrows belong to the number box, which shows the system's own edit
  // menu.
  HWND numberBox = GetDlgItem(dialog_, IDC_COUNT_BOX);
  if (clicked == GetDlgItem(dialog_, IDC_COUNT_ARROWS)) {
    SendMessageA(numberBox, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(numberBox), screenPoint);
    return;
  }
  POINT at{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
  if (at.x == -1 && at.y == -1) {  // the keyboard's menu key
    at = POINT{0, 0};
    ClientToScreen(dialog_, &at);
  }
  const UINT command = static_cast<UINT>(TrackPopupMenu(
      GetSubMenu(menu_, 0), TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, dialog_, nullptr));
  RunMenuCommand(command);  // after the menu has closed
}

void Win32SettingsDialog::RunMenuCommand(UINT id) {
  switch (id) {
    case IDM_SETTINGS:
      events_.ShowSettings();
      break;
    case IDM_ADD:
      events_.AddLadybug();
      break;
    case IDM_ADD_FIVE:
      events_.AddFive();
      break;
    case IDM_CLOSE_ALL:
      events_.CloseAll();
      break;
    case IDM_ABOUT:
      events_.OpenHomePage();
      break;
    case IDM_EXIT:
      events_.Exit();
      break;
    default:
      break;  // the menu was dismissed
  }
}

LRESULT CALLBACK Win32SettingsDialog::NumberBoxProc(HWND edit, UINT message, WPARAM wParam,
                                                    LPARAM lParam, UINT_PTR /*subclassId*/,
                                                    DWORD_PTR self) {
  LRESULT result = 0;
  GuardCallback([&] {
    result = reinterpret_cast<Win32SettingsDialog*>(self)->HandleNumberBoxMessage(edit, message,
                                                                                  wParam, lParam);
  });
  return result;
}

LRESULT Win32SettingsDialog::HandleNumberBoxMessage(HWND edit, UINT message, WPARAM wParam,
                                                    LPARAM lParam) {
  if (message == WM_CHAR &&
      !events_.LadybugCountKeyTyped(std::string(1, static_cast<char>(wParam)), decimalSeparator_)) {
    return 0;
  }
  const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
  if (message == WM_KILLFOCUS) {
    // Menus never take the focus here; the focus goes to a control of the
    // dialog, to the dialog itself, or out of it.
    HWND to = reinterpret_cast<HWND>(wParam);
    events_.LadybugCountLeft(to != nullptr && (to == dialog_ || IsChild(dialog_, to))
                                 ? NumberBoxFocusDestination::AnotherControl
                                 : NumberBoxFocusDestination::AnotherWindow);
  }
  return result;
}

void Win32SettingsDialog::OnActivate(bool active) {
  if (!active) {
    HWND focus = GetFocus();
    if (focus == dialog_ || IsChild(dialog_, focus)) focusOnActivate_ = focus;
    return;
  }
  HWND target = focusOnActivate_;
  if (target == nullptr || !IsWindowVisible(target) || !IsWindowEnabled(target)) target = dialog_;
  SetFocus(target);
}

}  // namespace dotwander
