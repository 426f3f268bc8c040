// One ladybug: its window, its timer, its shade and its motion. It walks by
// itself from its timer's ticks; its host (LadybugHost) owns it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "desktop/Monitor.h"
#include "ladybug/LadybugHost.h"
#include "ladybug/LadybugTimer.h"
#include "platform.h"
#include "render/FrameCompositor.h"
#include "render/SpriteDensity.h"

namespace dotwander {

// A ladybug stands still for this many ticks after the pointer moved over it.
inline constexpr int kHoverTicks = 200;

// The sprite frame name of a direction, a frame number and a size suffix,
// such as "7_10" or "12_3sml".
std::string FrameNameOf(int direction, int frameNo, const std::string& sizeSuffix);

// Round half to even, as the window is placed on whole pixels.
std::int32_t RoundToPixel(double position);

class Ladybug final : public LadybugWindowEvents {
 public:
  // Every step of the creation but the showing, with the random draws in
  // their order: reseed, size, window name, cadence, shade.
  explicit Ladybug(LadybugHost& host);
  ~Ladybug() override;
  Ladybug(const Ladybug&) = delete;
  Ladybug& operator=(const Ladybug&) = delete;

  // The last step of the creation: StartOn the monitor, then the window
  // appears on top.
  void Show(const Monitor& startMonitor);

  // --- motion ---
  void NewRun(bool newHeading);
  void StartRun(int steps, int direction, int interval);
  void Step();
  void PointerMovedOver() override;

  // --- window ---
  void DoubleClicked() override;
  // Starts at the monitor's centre.
  void StartOn(const Monitor& monitor);
  // Back onto the desktop after its monitors changed, if it is off it now;
  // drawn again at once if that puts it on a monitor of another scale.
  void KeepOnDesktop(const Monitors& monitors);
  void Redraw();
  void SetOnTop(bool onTop);

  const std::string& Name() const { return name_; }
  double PosX() const { return posX_; }
  double PosY() const { return posY_; }
  int Heading() const { return heading_; }
  int Direction() const { return direction_; }
  int StepsLeft() const { return stepsLeft_; }
  int FrameNo() const { return frameNo_; }
  int HoverPause() const { return hoverPause_; }
  int BaseInterval() const { return baseInterval_; }
  const std::string& SizeSuffix() const { return sizeSuffix_; }
  const std::string& FrameName() const { return frameName_; }
  const ShadeOverlay& Shade() const { return shade_; }
  const LadybugTimer& Timer() const { return *timer_; }
  // The sprite density it is drawn at (render/SpriteDensity.h).
  int Density() const { return SpriteDensityFor(pictureScale_); }
  // The scale its picture is drawn for: the density, or a monitor's
  // fractional scale (PictureScaleFor).
  double PictureScale() const { return pictureScale_; }

 private:
  void MoveWindowTo(ScreenPoint topLeft);
  // Takes the picture scale of the monitor its window is on; returns
  // whether it changed.
  bool FollowMonitor(const Monitors& monitors);
  double PictureScaleOn(const Monitor& monitor) const;

  LadybugHost& host_;
  std::string name_;

  double posX_ = 0;
  double posY_ = 0;
  int heading_ = 1;
  int direction_ = 1;
  int stepsLeft_ = 0;
  int frameNo_ = 1;
  int hoverPause_ = 0;
  int baseInterval_ = 20;
  std::string sizeSuffix_;
  std::string frameName_;
  double pictureScale_ = 1;

  ShadeOverlay shade_;
  // Declared before the timer it owns, so that the timer dies first.
  std::unique_ptr<LadybugWindow> window_;
  std::unique_ptr<LadybugTimer> timer_;
  // Where the window is, so that it is only moved when that changes.
  std::optional<ScreenPoint> windowPosition_;
};

}  // namespace dotwander
