#include "TFlyForm.h"

#include <utility>

namespace dotwander {

namespace {
constexpr std::uint8_t kOpaque = 255;
constexpr const char* kPresentFailedText = "No!!!!!";
}  // namespace

TFlyForm::TFlyForm(Application& app) : app_(app) {
  RandomSource& random = app_.GetRandom();
  Platform& platform = app_.GetPlatform();
  random.Reseed();
  sizeSuffix_ = random.Random(2) == 0 ? "sml" : "";
  frameNo_ = 1;
  hoverPause_ = 0;
  frameName_ = "1_1" + sizeSuffix_;
  name_ = app_.NewFlyName();
  flyWindow_ = platform.CreateFlyWindow(name_, *this);
  baseInterval_ = 20 + 10 * random.Random(2);
  flyTimer_ = std::make_unique<FlyTimer>(platform, baseInterval_,
                                         [this] { app_.RunHandler([this] { StepTimer(); }); });
  switch (random.Random(3)) {
    case 1:
      shadePng_.Load("black1");
      break;
    case 2:
      shadePng_.Load("black2");
      break;
    default:
      break;
  }
}

TFlyForm::~TFlyForm() = default;

void TFlyForm::Show() {
  FlyShow();
  flyWindow_->ShowAndRaise();
}

void TFlyForm::FlyShow() {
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

void TFlyForm::Redraw() {
  if (std::optional<std::string> error = flyWindow_->PrepareLayered()) ShowPlainBox(*error);
  const FrameImageView image = ComposeFrame(frameName_, shadePng_);
  if (!flyWindow_->Present(image, constAlpha_)) ShowPlainBox(kPresentFailedText);
}

void TFlyForm::FlyDblClick() {
  // Closing a ladybug's window only hides it: it walks on unseen until
  // "Close all ladybugs" or the end of the program destroys it.
  flyWindow_->Hide();
}

void TFlyForm::SetOnTop(bool onTop) { flyWindow_->SetTopmost(onTop); }

void TFlyForm::MoveWindowTo(ScreenPoint topLeft) {
  if (windowPosition_ == topLeft) return;
  flyWindow_->MoveTo(topLeft);
  windowPosition_ = topLeft;
}

void TFlyForm::ShowPlainBox(const std::string& text) {
  app_.GetPlatform().ShowMessageBox(app_.Title(), text, MessageBoxKind::Plain);
}

}  // namespace dotwander
