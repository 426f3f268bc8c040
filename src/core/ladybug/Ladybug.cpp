#include "ladybug/Ladybug.h"

#include <utility>

namespace dotwander {

namespace {
constexpr std::uint8_t kOpaque = 255;
constexpr const char* kPresentFailedText = "No!!!!!";
}  // namespace

Ladybug::Ladybug(Application& app) : app_(app) {
  RandomSource& random = app_.GetRandom();
  Platform& platform = app_.GetPlatform();
  random.Reseed();
  sizeSuffix_ = random.Random(2) == 0 ? "sml" : "";
  frameNo_ = 1;
  hoverPause_ = 0;
  frameName_ = "1_1" + sizeSuffix_;
  name_ = app_.NewLadybugName();
  window_ = platform.CreateLadybugWindow(name_, *this);
  baseInterval_ = 20 + 10 * random.Random(2);
  timer_ = std::make_unique<LadybugTimer>(platform, baseInterval_,
                                          [this] { app_.RunHandler([this] { Step(); }); });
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

void Ladybug::Show() {
  StartAtCentre();
  window_->ShowAndRaise();
}

void Ladybug::StartAtCentre() {
  Platform& platform = app_.GetPlatform();
  platform.HideApplicationWindow();
  // The desktop becomes the window's owner with its first SetTopmost; a
  // platform window has no other owner to hand over here.
  app_.GetRandom().Reseed();
  const PixelSize screen = platform.PrimaryScreenSize();
  const ScreenPoint centre{screen.width / 2, screen.height / 2};
  posX_ = centre.x;
  posY_ = centre.y;
  MoveWindowTo(centre);
  NewRun(true);
  constAlpha_ = kOpaque;
  Redraw();
}

void Ladybug::Redraw() {
  if (std::optional<std::string> error = window_->PrepareLayered()) ShowPlainBox(*error);
  const FrameImageView image = ComposeFrame(frameName_, shade_);
  if (!window_->Present(image, constAlpha_)) ShowPlainBox(kPresentFailedText);
}

void Ladybug::DoubleClicked() {
  // Closing a ladybug's window only hides it: it walks on unseen until
  // "Close all ladybugs" or the end of the program destroys it.
  window_->Hide();
}

void Ladybug::SetOnTop(bool onTop) { window_->SetTopmost(onTop); }

void Ladybug::MoveWindowTo(ScreenPoint topLeft) {
  if (windowPosition_ == topLeft) return;
  window_->MoveTo(topLeft);
  windowPosition_ = topLeft;
}

void Ladybug::ShowPlainBox(const std::string& text) {
  app_.GetPlatform().ShowMessageBox(app_.Title(), text, MessageBoxKind::Plain);
}

}  // namespace dotwander
