// A ladybug's window: a pop-up owned by the application's window, made
// layered before its first presentation, reporting pointer movement and
// double-clicks to its ladybug.
#pragma once

#include <windows.h>

#include "LayeredFramePresenter.h"
#include "platform.h"

namespace dotwander {

class Win32FlyWindow final : public FlyWindow {
 public:
  Win32FlyWindow(HWND applicationWindow, const std::string& name, FlyWindowEvents& events,
                 LayeredFramePresenter& presenter);
  ~Win32FlyWindow() override;
  Win32FlyWindow(const Win32FlyWindow&) = delete;
  Win32FlyWindow& operator=(const Win32FlyWindow&) = delete;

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
  FlyWindowEvents& events_;
  LayeredFramePresenter& presenter_;
};

}  // namespace dotwander
