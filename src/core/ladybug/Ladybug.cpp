#include "ladybug/Ladybug.h"

#include <utility>

#include "desktop/WalkingField.h"
#include "render/SpriteDensity.h"

namespace dotwander {

namespace {
constexpr const char* kPresentFailedText = "No!!!!!";
// The side of a big and of a small ladybug's picture in desktop pixels.
constexpr int kBigSide = 40;
constexpr int kSmallSide = 35;
}  // namespace

Ladybug::Ladybug(LadybugHost& host) : host_(host) {
  RandomSource& random = host_.GetRandom();
  Platform& platform = host_.GetPlatform();
  random.Reseed();
  sizeSuffix_ = random.Random(2) == 0 ? "sml" : "";
  frameNo_ = 1;
  hoverPause_ = 0;
  frameName_ = "1_1" + sizeSuffix_;
  name_ = host_.NewLadybugName();
  window_ = platform.CreateLadybugWindow(name_, *this);
  baseInterval_ = 20 + 10 * random.Random(2);
  timer_ = std::make_unique<LadybugTimer>(platform, baseInterval_,
                                          [this] { host_.RunEventHandler([this] { Step(); }); });
  switch (random.Random(3)) {
    case 1:
      shade_.Load("black1");
      break;
    case 2:
      shade_.Load("black2");
      break;
    default:
      break;
  }
}

Ladybug::~Ladybug() = default;

void Ladybug::Show(const Monitor& startMonitor) {
  StartOn(startMonitor);
  window_->ShowAndRaise();
}

void Ladybug::StartOn(const Monitor& monitor) {
  Platform& platform = host_.GetPlatform();
  platform.RemoveTaskbarEntry();
  // The desktop becomes the window's owner with its first SetTopmost; a
  // platform window has no other owner to hand over here.
  host_.GetRandom().Reseed();
  const ScreenPoint centre = StartingPoint(monitor);
  posX_ = centre.x;
  posY_ = centre.y;
  MoveWindowTo(centre);
  pictureScale_ = PictureScaleOn(monitor);
  NewRun(true);
  Redraw();
}

void Ladybug::Redraw() {
  const FrameImageView image =
      host_.GetCompositor().ComposeAtScale(frameName_, shade_, pictureScale_);
  // Both boxes come after the presentation: a box's own message loop runs
  // other ladybugs' redraws, which compose into the same bitmap.
  const PresentOutcome outcome = window_->Present(image);
  if (outcome.perPixelAlphaError) host_.ShowPlainBox(*outcome.perPixelAlphaError);
  if (!outcome.shown) host_.ShowPlainBox(kPresentFailedText);
}

void Ladybug::DoubleClicked() {
  // Closing a ladybug's window only hides it: it walks on unseen until
  // "Close all ladybugs" or the end of the program destroys it.
  window_->Hide();
}

void Ladybug::KeepOnDesktop(const Monitors& monitors) {
  const LadybugPosition kept = KeptOnField(monitors, {posX_, posY_});
  if (kept.x != posX_ || kept.y != posY_) {
    posX_ = kept.x;
    posY_ = kept.y;
    MoveWindowTo({RoundToPixel(posX_), RoundToPixel(posY_)});
  }
  // A ladybug standing still would otherwise keep the old scale until
  // its next step.
  if (FollowMonitor(monitors)) host_.RunEventHandler([this] { Redraw(); });
}

double Ladybug::PictureScaleOn(const Monitor& monitor) const {
  return PictureScaleFor(monitor.scale, host_.GetPlatform().ShowsFractionalScales());
}

bool Ladybug::FollowMonitor(const Monitors& monitors) {
  const double before = pictureScale_;
  if (monitors.size() == 1) {
    pictureScale_ = PictureScaleOn(monitors.front());
  } else {
    // The monitor under the middle of its picture; where none is (a gap
    // between monitors), it keeps the scale it had.
    const int half = (sizeSuffix_.empty() ? kBigSide : kSmallSide) / 2;
    const ScreenPoint topLeft = windowPosition_.value_or(ScreenPoint{});
    const ScreenPoint middle{topLeft.x + half, topLeft.y + half};
    for (const Monitor& monitor : monitors) {
      if (monitor.area.Contains(middle)) {
        pictureScale_ = PictureScaleOn(monitor);
        break;
      }
    }
  }
  return pictureScale_ != before;
}

void Ladybug::SetOnTop(bool onTop) { window_->SetTopmost(onTop); }

void Ladybug::MoveWindowTo(ScreenPoint topLeft) {
  if (windowPosition_ == topLeft) return;
  window_->MoveTo(topLeft);
  windowPosition_ = topLeft;
}

}  // namespace dotwander
