// A ladybug's window: a pop-up owned by the application's window, made
// layered before its first presentation, reporting pointer movement and
// double-clicks to its ladybug.
#pragma once

#include <windows.h>

#include "LayeredFramePresenter.h"
#include "platform.h"

namespace dotwander {

class Win32LadybugWindow final : public LadybugWindow {
 public:
  Win32LadybugWindow(HWND applicationWindow, const std::string& name, LadybugWindowEvents& events,
                     LayeredFramePresenter& presenter);
  ~Win32LadybugWindow() override;
  Win32LadybugWindow(const Win32LadybugWindow&) = delete;
  Win32LadybugWindow& operator=(const Win32LadybugWindow&) = delete;

  void MoveTo(ScreenPoint topLeft) override;
  std::optional<std::string> PrepareLayered() override;
  bool Present(const FrameImageView& image, std::uint8_t constantAlpha) override;
  void ShowAndRaise() override;
  void Hide() override;
  void SetTopmost(bool onTop) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OwnByDesktop();

  HWND window_ = nullptr;
  LadybugWindowEvents& events_;
  LayeredFramePresenter& presenter_;
};

}  // namespace dotwander
