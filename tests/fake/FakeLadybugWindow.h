// A ladybug window that only records what it is asked to do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"

namespace dotwander::fake {

struct PresentedFrame {
  PixelSize size;
  std::uint64_t pixelHash = 0;  // FNV-1a of the bytes
  ScreenPoint at;               // the window's position when it was presented
  int density = 1;              // image pixels per desktop pixel
  double scale = 0;             // FrameImageView::scale
};

// What one window has been through; it outlives the window, so a test can
// still look at a ladybug that has been destroyed.
struct FakeWindowRecord {
  std::string name;
  LadybugWindowEvents* events = nullptr;  // null once destroyed
  bool destroyed = false;

  std::optional<ScreenPoint> position;  // none until the first move
  std::vector<ScreenPoint> moves;
  int movesToSamePosition = 0;  // the contract says this never happens
  PixelSize size;
  std::vector<PresentedFrame> presented;
  std::vector<std::uint8_t> lastImage;
  bool visible = false;
  int showCount = 0;
  int hideCount = 0;
  int presentsWhenFirstShown = -1;
  std::optional<bool> topmost;  // none until set
  int topmostCalls = 0;

  // Failure injection: every Present reports the first two.
  std::optional<std::string> perPixelAlphaError;
  bool presentFails = false;
  std::optional<std::string> presentThrows;  // Present() throws this text
};

class FakeLadybugWindow final : public LadybugWindow {
 public:
  // `destroyedNames` gets the window's name when the window is destroyed.
  FakeLadybugWindow(FakeWindowRecord& record, LadybugWindowEvents& events,
                    std::vector<std::string>& destroyedNames);
  ~FakeLadybugWindow() override;
  void MoveTo(ScreenPoint topLeft) override;
  PresentOutcome Present(const FrameImageView& image) override;
  void ShowAndRaise() override;
  void Hide() override;
  void SetTopmost(bool onTop) override;

 private:
  FakeWindowRecord& record_;
  std::vector<std::string>& destroyedNames_;
};

}  // namespace dotwander::fake
