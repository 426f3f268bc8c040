#include "app/SettingsForm.h"

#include "Error.h"
#include "app/Dispatch.h"
#include "app/InputWatch.h"
#include "app/LadybugCount.h"
#include "app/LadybugCountBox.h"
#include "app/SaverSettings.h"
#include "desktop/WalkingField.h"
#include "ladybug/Ladybug.h"

namespace dotwander {
namespace {

constexpr int kLadybugsPerAddFive = 5;

}  // namespace

SettingsForm::SettingsForm(Application& app)
    : app_(app),
      platform_(app.GetPlatform()),
      dialog_(platform_.CreateSettingsDialog(*this)),
      inputWatchTimer_(
          platform_.CreateTimer([this] { app_.RunHandler([this] { WatchInput(); }); })) {
  inputWatchTimer_->SetInterval(kInputWatchInterval);
  dialog_->PlaceAt(kSettingsDialogTopLeft);
  ShowDefaultSettings(*dialog_);
  platform_.SetProgramEvents(this);
}

SettingsForm::~SettingsForm() { platform_.SetProgramEvents(nullptr); }

void SettingsForm::LoadSettingsAndStart() {
  LoadSettings(platform_, *dialog_);
  switch (ChooseStartMode(platform_.FirstArgument())) {
    case StartMode::Close:
      Close();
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

void SettingsForm::StartRunMode() {
  platform_.WatchInput(true);
  watchingInput_ = true;
  // Taken before the first ladybug, so that pointer movement during the
  // creation ends run mode at the first look of the watch.
  startCursorPos_ = platform_.CursorPosition();
  const int count = ReadLadybugCount(dialog_->LadybugCountText());
  // Dealt over the monitors in turn, the primary first.
  const Monitors monitors = PrimaryFirst(platform_.DesktopMonitors());
  // A close asked for meanwhile (a termination signal) ends the creation:
  // the program is on its way out.
  for (int i = 0; i < count && !closing_; ++i) {
    const Monitor start =
        monitors.empty() ? Monitor{} : monitors[static_cast<std::size_t>(i) % monitors.size()];
    app_.CreateLadybug(start).SetOnTop(dialog_->OnTopChecked());
    // The ladybugs already made paint and tick while the next is made.
    platform_.HandlePendingEvents();
  }
  inputWatchTimer_->Start();
}

void SettingsForm::SaveOnClose() { SaveSettings(platform_, *dialog_); }

void SettingsForm::Close() {
  SaveOnClose();
  StopWatchingInput();
  platform_.EndMessageLoop();
}

void SettingsForm::WatchInput() {
  if (InputEndsRunMode(
          startCursorPos_, [this] { return platform_.CursorPosition(); },
          [this] { return platform_.TakeKeySnapshot(); })) {
    CloseFromHandler();
  }
}

void SettingsForm::CloseFromHandler() {
  if (SaveFromHandler()) {
    closing_ = true;
    StopWatchingInput();
    platform_.EndMessageLoop();
  }
}

void SettingsForm::StopWatchingInput() {
  // The timer keeps its ticks: each look until the loop ends may save again.
  if (!watchingInput_) return;
  watchingInput_ = false;
  platform_.WatchInput(false);
}

bool SettingsForm::SaveFromHandler() {
  if (endingAfterFailure_) return false;
  try {
    SaveOnClose();
    return true;
  } catch (const SettingsError& error) {
    EndAfterFailedSave(error);
    return false;
  }
}

void SettingsForm::EndAfterFailedSave(const std::exception& error) {
  endingAfterFailure_ = true;
  closing_ = true;
  exitCode_ = kExitFailureCode;
  inputWatchTimer_->Stop();
  StopWatchingInput();
  // The box first: the box's own message loop would take an end of the
  // loop requested before it and close unseen.
  app_.ShowHandlerError(error);
  platform_.EndMessageLoop();
}

void SettingsForm::AddLadybugOnTop() {
  const Monitor start =
      MonitorAt(platform_.DesktopMonitors(), platform_.CursorPosition()).value_or(Monitor{});
  app_.CreateLadybug(start).SetOnTop(true);
}

void SettingsForm::Shown() {
  app_.RunHandler([this] {
    dialog_->FocusDialog();
    dialog_->SetStartupVisible(false);
  });
}

void SettingsForm::Ok() {
  app_.RunHandler([this] {
    CloseFromHandler();
    app_.SetLadybugsOnTop(dialog_->OnTopChecked());
    dialog_->Hide();
  });
}

void SettingsForm::AddLadybug() {
  app_.RunHandler([this] { AddLadybugOnTop(); });
}

void SettingsForm::AddFive() {
  app_.RunHandler([this] {
    for (int i = 0; i < kLadybugsPerAddFive; ++i) AddLadybugOnTop();
  });
}

void SettingsForm::CloseAll() {
  app_.RunHandler([this] { app_.CloseAllLadybugs(); });
}

void SettingsForm::OpenHomePage() {
  app_.RunHandler([this] { platform_.OpenUrl(DOTWANDER_HOME_PAGE); });
}

void SettingsForm::ShowSettings() {
  app_.RunHandler([this] { dialog_->Show(); });
}

void SettingsForm::Exit() {
  // Exiting at once skips the close query on purpose: Exit saves once itself.
  app_.RunHandler([this] {
    if (SaveFromHandler()) platform_.ExitAtOnce(kExitCommandCode);
  });
}

void SettingsForm::EndRequested() {
  app_.RunHandler([this] { CloseFromHandler(); });
}

void SettingsForm::MonitorsChanged() {
  app_.RunHandler([this] { app_.KeepLadybugsOnDesktop(); });
}

bool SettingsForm::LadybugCountKeyTyped(std::string_view typed, std::string_view decimalSeparator) {
  bool taken = false;
  app_.RunHandler([&] {
    taken = LadybugCountBoxTakes(typed, decimalSeparator);
    if (!taken) dialog_->Beep();
  });
  return taken;
}

void SettingsForm::LadybugCountStepped(int steps) {
  app_.RunHandler([this, steps] {
    dialog_->SetLadybugCountText(LadybugCountTextAfterSteps(dialog_->LadybugCountText(), steps));
  });
}

void SettingsForm::LadybugCountLeft(NumberBoxFocusDestination destination) {
  app_.RunHandler([this, destination] {
    if (const auto shown = LadybugCountTextOnLeaving(dialog_->LadybugCountText(), destination))
      dialog_->SetLadybugCountText(*shown);
  });
}

}  // namespace dotwander
