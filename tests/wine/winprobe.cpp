// A look from outside at the windows of a program running under the same
// Wine server, for the end-to-end tests: what X cannot tell (extended
// styles, owners, class styles, dialog geometry in client coordinates, the
// keyboard focus, the DPI) and sending a window message. It is per-monitor
// DPI aware itself, so every coordinate it prints is in physical pixels.
//
//   winprobe windows <title prefix>     every top-level window so titled
//   winprobe dialog <exact title> [<font face> <points> [<dpi>]]
//                                       the dialog, its controls and focus;
//                                       with a font, the size of each
//                                       control's text in it at the
//                                       dialog's DPI (or the one given)
//   winprobe send <exact title> <msg>   SendMessage(msg, 0, 0) to it
//   winprobe post <exact title> <msg> <lparam>
//                                       PostMessage(msg, its handle, lparam)
//   winprobe lock <HKCU subkey>         denies the current user writing to
//                                       the key
//   winprobe unlock <HKCU subkey>       gives everyone full access to it
//   winprobe sink                       a window "winprobe key sink" that
//                                       takes key releases, until killed
//   winprobe monitors                   every display monitor as the
//                                       program sees it, and the pointer
//
// Prints one JSON object per line.
#include <windows.h>
// aclapi.h needs windows.h before it.
#include <aclapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out += c;
  }
  return out + "\"";
}

std::string Hex(unsigned long long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "\"0x%llx\"", value);
  return buffer;
}

std::string TextOf(HWND window) {
  char buffer[512] = {};
  DWORD_PTR length = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                      SMTO_ABORTIFHUNG, 2000, &length);
  return std::string(buffer, std::strlen(buffer));
}

std::string ClassOf(HWND window) {
  char buffer[256] = {};
  GetClassNameA(window, buffer, sizeof buffer);
  return buffer;
}

std::string Rect(const RECT& r) {
  return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
         std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top) + "]";
}

// Functions of newer systems, looked up so that the probe runs anywhere.
template <typename Function>
Function User32Function(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

// The window's DPI and its DPI awareness (0 unaware, 1 system, 2 per
// monitor), or -1 where the system cannot tell.
std::string DpiOf(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  using GetWindowContextFunction = HANDLE(WINAPI*)(HWND);
  using GetAwarenessFunction = int(WINAPI*)(HANDLE);
  static const auto getDpi = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  static const auto getContext =
      User32Function<GetWindowContextFunction>("GetWindowDpiAwarenessContext");
  static const auto getAwareness =
      User32Function<GetAwarenessFunction>("GetAwarenessFromDpiAwarenessContext");
  const int dpi = getDpi != nullptr ? static_cast<int>(getDpi(window)) : -1;
  const int awareness =
      getContext != nullptr && getAwareness != nullptr ? getAwareness(getContext(window)) : -1;
  return "\"dpi\": " + std::to_string(dpi) + ", \"awareness\": " + std::to_string(awareness);
}

// The font a dialog's template names, at the dialog's DPI, in a regular and
// a bold weight: a program's font cannot be used from another process, so
// the probe makes its own to measure texts with.
struct DialogFonts {
  HFONT regular = nullptr;
  HFONT bold = nullptr;
};

// The width and height `text` takes in `font`; 0 x 0 without a font.
std::string TextSize(HFONT font, const std::string& text) {
  SIZE size{};
  if (font != nullptr) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  return "[" + std::to_string(size.cx) + "," + std::to_string(size.cy) + "]";
}

std::string OwnerOf(HWND window) {
  HWND owner = GetWindow(window, GW_OWNER);
  if (owner == nullptr) return "\"none\"";
  if (owner == GetDesktopWindow()) return "\"desktop\"";
  char title[256] = {};
  GetWindowTextA(owner, title, sizeof title);
  return Quoted(title);
}

struct Search {
  std::string prefix;
};

BOOL CALLBACK PrintIfTitled(HWND window, LPARAM context) {
  const auto* search = reinterpret_cast<const Search*>(context);
  char title[256] = {};
  GetWindowTextA(window, title, sizeof title);
  if (std::strncmp(title, search->prefix.c_str(), search->prefix.size()) != 0) return TRUE;
  RECT bounds{};
  GetWindowRect(window, &bounds);
  std::printf(
      "{\"hwnd\": %s, \"title\": %s, \"class\": %s, \"visible\": %d, \"style\": %s, "
      "\"exstyle\": %s, \"classstyle\": %s, \"owner\": %s, \"rect\": %s, %s}\n",
      Hex(reinterpret_cast<ULONG_PTR>(window)).c_str(), Quoted(title).c_str(),
      Quoted(ClassOf(window)).c_str(), IsWindowVisible(window) ? 1 : 0,
      Hex(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE))).c_str(),
      Hex(static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE))).c_str(),
      Hex(GetClassLongA(window, GCL_STYLE)).c_str(), OwnerOf(window).c_str(), Rect(bounds).c_str(),
      DpiOf(window).c_str());
  return TRUE;
}

struct DialogSearch {
  HWND dialog = nullptr;
  DialogFonts fonts;
};

BOOL CALLBACK PrintControl(HWND control, LPARAM context) {
  const auto* search = reinterpret_cast<const DialogSearch*>(context);
  HWND dialog = search->dialog;
  RECT bounds{};
  GetWindowRect(control, &bounds);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&bounds), 2);
  const LRESULT check = SendMessageA(control, BM_GETCHECK, 0, 0);
  const std::string text = TextOf(control);
  std::printf(
      "{\"control\": %d, \"class\": %s, \"text\": %s, \"visible\": %d, \"style\": %s, "
      "\"rect\": %s, \"checked\": %d, \"text_size\": %s, \"bold_text_size\": %s}\n",
      GetDlgCtrlID(control), Quoted(ClassOf(control)).c_str(), Quoted(text).c_str(),
      IsWindowVisible(control) ? 1 : 0,
      Hex(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE))).c_str(), Rect(bounds).c_str(),
      check == BST_CHECKED ? 1 : 0, TextSize(search->fonts.regular, text).c_str(),
      TextSize(search->fonts.bold, text).c_str());
  return TRUE;
}

int PrintDialog(const char* title, const char* fontFace, int fontPoints, int fontDpi) {
  HWND dialog = FindWindowA(nullptr, title);
  if (dialog == nullptr) return 2;
  DialogSearch search{dialog, {}};
  if (fontFace != nullptr) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpi = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    const int dpi = fontDpi > 0         ? fontDpi
                    : getDpi != nullptr ? static_cast<int>(getDpi(dialog))
                                        : 96;
    LOGFONTA font{};
    font.lfHeight = -MulDiv(fontPoints, dpi, 72);
    font.lfWeight = FW_NORMAL;
    std::strncpy(font.lfFaceName, fontFace, LF_FACESIZE - 1);
    search.fonts.regular = CreateFontIndirectA(&font);
    font.lfWeight = FW_BOLD;
    search.fonts.bold = CreateFontIndirectA(&font);
  }
  RECT frame{};
  RECT client{};
  GetWindowRect(dialog, &frame);
  GetClientRect(dialog, &client);
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &thread);
  const std::string focus = thread.hwndFocus == dialog ? "\"dialog\""
                            : thread.hwndFocus == nullptr
                                ? "null"
                                : std::to_string(GetDlgCtrlID(thread.hwndFocus));
  std::printf(
      "{\"dialog\": %s, \"visible\": %d, \"rect\": %s, \"client\": %s, \"style\": %s, "
      "\"owner\": %s, \"focus\": %s, %s}\n",
      Quoted(title).c_str(), IsWindowVisible(dialog) ? 1 : 0, Rect(frame).c_str(),
      Rect(client).c_str(), Hex(static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE))).c_str(),
      OwnerOf(dialog).c_str(), focus.c_str(), DpiOf(dialog).c_str());
  EnumChildWindows(dialog, &PrintControl, reinterpret_cast<LPARAM>(&search));
  if (search.fonts.regular != nullptr) DeleteObject(search.fonts.regular);
  if (search.fonts.bold != nullptr) DeleteObject(search.fonts.bold);
  return 0;
}

int Send(const char* title, const char* message) {
  HWND window = FindWindowA(nullptr, title);
  if (window == nullptr) return 2;
  DWORD_PTR result = 0;
  const LRESULT sent =
      SendMessageTimeoutA(window, static_cast<UINT>(std::strtoul(message, nullptr, 0)), 0, 0,
                          SMTO_NORMAL, 5000, &result);
  std::printf("{\"sent\": %d, \"result\": %llu}\n", sent != 0 ? 1 : 0,
              static_cast<unsigned long long>(result));
  return sent != 0 ? 0 : 3;
}

int Post(const char* title, const char* message, const char* lParam) {
  HWND window = FindWindowA(nullptr, title);
  if (window == nullptr) return 2;
  const BOOL posted = PostMessageA(window, static_cast<UINT>(std::strtoul(message, nullptr, 0)),
                                   reinterpret_cast<WPARAM>(window),
                                   static_cast<LPARAM>(std::strtol(lParam, nullptr, 0)));
  return posted ? 0 : 3;
}

int Lock(const char* subkey) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, subkey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return 2;
  }
  char trustee[] = "CURRENT_USER";
  EXPLICIT_ACCESS_A deny{};
  deny.grfAccessPermissions = KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
  deny.grfAccessMode = DENY_ACCESS;
  deny.grfInheritance = NO_INHERITANCE;
  deny.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  deny.Trustee.ptstrName = trustee;
  PACL acl = nullptr;
  DWORD result = SetEntriesInAclA(1, &deny, nullptr, &acl);
  if (result == ERROR_SUCCESS) {
    result = SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl,
                             nullptr);
    LocalFree(acl);
  }
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? 0 : 3;
}

int Unlock(const char* subkey) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, subkey, 0, WRITE_DAC, &key) != ERROR_SUCCESS) return 2;
  // No DACL at all: full access for everyone.
  const DWORD result = SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr,
                                       nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? 0 : 3;
}

BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return TRUE;
  std::printf("{\"monitor\": %s, \"work\": %s, \"primary\": %d}\n", Rect(info.rcMonitor).c_str(),
              Rect(info.rcWork).c_str(), (info.dwFlags & MONITORINFOF_PRIMARY) != 0 ? 1 : 0);
  return TRUE;
}

int PrintMonitors() {
  EnumDisplayMonitors(nullptr, nullptr, &PrintMonitor, 0);
  POINT pointer{};
  if (!GetCursorPos(&pointer)) return 3;
  std::printf("{\"pointer\": [%ld,%ld]}\n", static_cast<long>(pointer.x),
              static_cast<long>(pointer.y));
  return 0;
}

// Wine drops the release of a key whose window went away with the press
// (a key that ends the program), and then holds the key down for every
// program that follows. A release sent here sets the key's state right.
int KeySink() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "WinprobeKeySink";
  RegisterClassA(&windowClass);
  if (CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, windowClass.lpszClassName,
                      "winprobe key sink", WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr,
                      windowClass.hInstance, nullptr) == nullptr) {
    return 2;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using SetProcessContextFunction = BOOL(WINAPI*)(HANDLE);
  if (const auto setContext =
          User32Function<SetProcessContextFunction>("SetProcessDpiAwarenessContext")) {
    setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));  // per monitor, v2
  }
  if (argc == 3 && std::strcmp(argv[1], "windows") == 0) {
    Search search{argv[2]};
    EnumWindows(&PrintIfTitled, reinterpret_cast<LPARAM>(&search));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "dialog") == 0) return PrintDialog(argv[2], nullptr, 0, 0);
  if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "dialog") == 0) {
    return PrintDialog(argv[2], argv[3], std::atoi(argv[4]), argc == 6 ? std::atoi(argv[5]) : 0);
  }
  if (argc == 4 && std::strcmp(argv[1], "send") == 0) return Send(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "post") == 0) return Post(argv[2], argv[3], argv[4]);
  if (argc == 3 && std::strcmp(argv[1], "lock") == 0) return Lock(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "unlock") == 0) return Unlock(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "sink") == 0) return KeySink();
  if (argc == 2 && std::strcmp(argv[1], "monitors") == 0) return PrintMonitors();
  std::fprintf(stderr,
               "usage: winprobe windows <prefix> | dialog <title> [<face> <points> [<dpi>]] | "
               "send <title> <msg> | post <title> <msg> <lparam> | sink | monitors\n");
  return 64;
}
