// A ladybug's window: a pop-up owned by the application's window, made
// layered at its creation, reporting pointer movement and double-clicks to
// its ladybug. It is as large as the image it shows, in physical pixels
// (round(40 * s) on a side at scale s: 50 at 120 DPI), and placed where the
// logical desktop puts its logical position.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "DesktopMapping.h"
#include "LayeredFramePresenter.h"
#include "platform.h"

namespace dotwander {

class Win32LadybugWindow final : public LadybugWindow {
 public:
  Win32LadybugWindow(HWND applicationWindow, const std::string& name, LadybugWindowEvents& events,
                     LayeredFramePresenter& presenter, DesktopMapping& mapping);
  ~Win32LadybugWindow() override;
  Win32LadybugWindow(const Win32LadybugWindow&) = delete;
  Win32LadybugWindow& operator=(const Win32LadybugWindow&) = delete;

  void MoveTo(ScreenPoint topLeft) override;
  PresentOutcome Present(const FrameImageView& image) override;
  void ShowAndRaise() override;
  void Hide() override;
  void SetTopmost(bool onTop) override;

  // Puts the window where the current logical desktop has its logical
  // position.
  void PlaceAgain();

 private:
  // The side of the window before its first image.
  static constexpr int kCreatedSide = 40;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OwnByDesktop();
  // Moves and sizes the native window; a no-op when nothing changes.
  void SetPhysicalBounds(PixelSize physicalSize);

  HWND window_ = nullptr;
  // The system's text when it refused the layered style; every
  // presentation reports it.
  std::optional<std::string> layeredStyleError_;
  LadybugWindowEvents& events_;
  LayeredFramePresenter& presenter_;
  DesktopMapping& mapping_;
  // Where the core put the window, and how much of the desktop its image
  // covers, in logical pixels.
  ScreenPoint logicalTopLeft_;
  PixelSize logicalSize_{kCreatedSide, kCreatedSide};
};

}  // namespace dotwander
