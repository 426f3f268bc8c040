// A ladybug's window: a pop-up owned by the application's window, made
// layered at its creation, reporting pointer movement and double-clicks to
// its ladybug.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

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
  PresentOutcome Present(const FrameImageView& image) override;
  void ShowAndRaise() override;
  void Hide() override;
  void SetTopmost(bool onTop) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OwnByDesktop();

  HWND window_ = nullptr;
  // The system's text when it refused the layered style; every
  // presentation reports it.
  std::optional<std::string> layeredStyleError_;
  LadybugWindowEvents& events_;
  LayeredFramePresenter& presenter_;
};

}  // namespace dotwander
