#include "TfrmMain.h"

#include "Dispatch.h"
#include "Error.h"
#include "FlyCountBox.h"
#include "InputWatch.h"
#include "SaverSettings.h"
#include "TFlyForm.h"

namespace dotwander {
namespace {

constexpr int kFliesPerAddFive = 5;

}  // namespace

TfrmMain::TfrmMain(Application& app)
    : app_(app),
      platform_(app.GetPlatform()),
      dialog_(platform_.CreateSettingsDialog(*this)),
      timerKeyb_(platform_.CreateTimer([this] { app_.RunHandler([this] { TimerKeybTimer(); }); })) {
  timerKeyb_->SetInterval(kTimerKeybInterval);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::LoadSettingsAndStart() {
  LoadSettings(platform_, *dialog_);
  switch (ChooseStartMode(platform_.FirstArgument())) {
    case StartMode::Close:
      CloseMainForm();
      break;
    case StartMode::Configure:
      dialog_->Show();
      break;
    case StartMode::Run:
      StartRunMode();
      break;
    case StartMode::Help:
    case StartMode::Version:
    case StartMode::Unknown:
      // The program answers these before it creates its main form.
      break;
  }
}

void TfrmMain::StartRunMode() {
  // Taken before the first ladybug, so that pointer movement during the
  // creation ends run mode at the first look of the watch.
  startCursorPos_ = platform_.CursorPosition();
  const int count = ReadFlyCount(dialog_->FlyCountText());
  // A close asked for meanwhile (a termination signal) ends the creation:
  // the program is on its way out.
  for (int i = 0; i < count && !closing_; ++i) {
    app_.CreateFly().SetOnTop(dialog_->OnTopChecked());
    // The ladybugs already made paint and tick while the next is made.
    platform_.ProcessPendingMessages();
  }
  timerKeyb_->Start();
}

void TfrmMain::FormCloseQuery() { SaveSettings(platform_, *dialog_); }

void TfrmMain::CloseMainForm() {
  FormCloseQuery();
  platform_.RequestQuit();
}

void TfrmMain::TimerKeybTimer() {
  if (InputEndsRunMode(
          startCursorPos_, [this] { return platform_.CursorPosition(); },
          [this](int virtualKey) { return platform_.KeyActive(virtualKey); })) {
    CloseMainFormFromHandler();
  }
}

void TfrmMain::CloseMainFormFromHandler() {
  if (SaveFromHandler()) {
    closing_ = true;
    platform_.RequestQuit();
  }
}

bool TfrmMain::SaveFromHandler() {
  if (endingAfterFailure_) return false;
  try {
    FormCloseQuery();
    return true;
  } catch (const SettingsError& error) {
    EndAfterFailedSave(error);
    return false;
  }
}

void TfrmMain::EndAfterFailedSave(const std::exception& error) {
  endingAfterFailure_ = true;
  closing_ = true;
  exitCode_ = kExitFailureCode;
  timerKeyb_->Stop();
  // The box first: a quit request taken by the box's own message loop
  // would close it unseen.
  app_.ShowHandlerError(error);
  platform_.RequestQuit();
}

void TfrmMain::AddFlyOnTop() { app_.CreateFly().SetOnTop(true); }

void TfrmMain::OpenHomePage() { platform_.OpenUrl(DOTWANDER_HOME_PAGE); }

void TfrmMain::FormShow() {
  app_.RunHandler([this] {
    dialog_->FocusDialog();
    dialog_->SetStartupVisible(false);
  });
}

void TfrmMain::bOKClick() {
  app_.RunHandler([this] {
    CloseMainFormFromHandler();
    app_.SetFliesOnTop(dialog_->OnTopChecked());
    dialog_->Hide();
  });
}

void TfrmMain::Button1Click() {
  app_.RunHandler([this] { AddFlyOnTop(); });
}

void TfrmMain::pmiAddClick() {
  app_.RunHandler([this] { AddFlyOnTop(); });
}

void TfrmMain::Add5flies1Click() {
  app_.RunHandler([this] {
    for (int i = 0; i < kFliesPerAddFive; ++i) AddFlyOnTop();
  });
}

void TfrmMain::Closeallflies1Click() {
  app_.RunHandler([this] { app_.CloseAllFlies(); });
}

void TfrmMain::lbHomePageClick() {
  app_.RunHandler([this] { OpenHomePage(); });
}

void TfrmMain::pmiAboutClick() {
  app_.RunHandler([this] { OpenHomePage(); });
}

void TfrmMain::Settings1Click() {
  app_.RunHandler([this] { dialog_->Show(); });
}

void TfrmMain::pmiExitClick() {
  // Halting skips the close query on purpose: Exit saves once itself.
  app_.RunHandler([this] {
    if (SaveFromHandler()) platform_.Halt(kExitHaltCode);
  });
}

void TfrmMain::CloseRequested() {
  app_.RunHandler([this] { CloseMainFormFromHandler(); });
}

}  // namespace dotwander
