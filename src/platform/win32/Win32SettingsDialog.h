// The settings dialog frmMain, built from the DIALOGEX resource TFRMMAIN
// and the menu resource POPUPMENU; its commands go to the core.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "DesktopMapping.h"
#include "DialogPixelLayout.h"
#include "platform.h"

namespace dotwander {

class Win32SettingsDialog final : public SettingsDialog {
 public:
  // `visibilityChanged` tells the application window whether a form of the
  // program is on the screen (it carries the task-bar entry meanwhile).
  // `endRequested` hears a close or end message sent to the dialog: such
  // a message asks to end the program, not to close the dialog.
  Win32SettingsDialog(HWND applicationWindow, SettingsDialogEvents& events,
                      const DesktopMapping& mapping,
                      std::function<void(bool visible)> visibilityChanged,
                      std::function<void()> endRequested);
  ~Win32SettingsDialog() override;
  Win32SettingsDialog(const Win32SettingsDialog&) = delete;
  Win32SettingsDialog& operator=(const Win32SettingsDialog&) = delete;

  HWND Window() const { return dialog_; }

  bool OnTopChecked() const override;
  void SetOnTopChecked(bool checked) override;
  bool StartupChecked() const override;
  void SetStartupChecked(bool checked) override;
  void SetStartupVisible(bool visible) override;
  std::string LadybugCountText() const override;
  void SetLadybugCountText(const std::string& text) override;
  void Beep() override;
  void PlaceAt(ScreenPoint topLeft) override;
  void Show() override;
  void Hide() override;
  void FocusDialog() override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK NumberBoxProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR subclassId, DWORD_PTR self);
  // The dialog procedure's answer: FALSE leaves the message to the system.
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Initialise();
  // Lays the dialog out and sets its fonts for `dpi`, unless they are
  // already for it.
  void UseDpi(int dpi);
  void SetFonts(int dpi);
  void LayOut(int dpi);
  void OnCommand(int id, int code);
  void OnContextMenu(HWND clicked, LPARAM screenPoint);
  void RunMenuCommand(UINT id);
  // The number box's subclass: typed characters and focus losses go to
  // the core.
  LRESULT HandleNumberBoxMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
  void OnActivate(bool active);

  HWND dialog_ = nullptr;
  SettingsDialogEvents& events_;
  std::function<void()> endRequested_;
  std::function<void(bool)> visibilityChanged_;
  const DesktopMapping& mapping_;
  HMENU menu_ = nullptr;
  // The geometry at 96 DPI, and the DPI the dialog is laid out for.
  std::optional<DialogPixelLayout> layout_;
  int layoutDpi_ = 0;
  // The font the dialog manager made for the DPI the dialog was created
  // at, and the link's bold and underlined version of it.
  HFONT createdFont_ = nullptr;
  int createdFontDpi_ = 0;
  HFONT createdLinkFont_ = nullptr;
  // The same for another DPI, once the dialog has been on such a monitor.
  HFONT scaledFont_ = nullptr;
  HFONT scaledLinkFont_ = nullptr;
  std::string decimalSeparator_ = ".";
  // Where the keyboard focus goes back to when the dialog is activated: a
  // control, or the dialog's own window.
  HWND focusOnActivate_ = nullptr;
};

}  // namespace dotwander
