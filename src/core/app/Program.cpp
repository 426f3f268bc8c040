#include "app/Program.h"

#include <exception>
#include <memory>
#include <string>

#include "Error.h"

namespace dotwander {
namespace {

// \r\n is the box's line break; a terminal wants \n.
std::string ForTerminal(std::string text) {
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
    text.erase(at, 1);
  }
  return text;
}

// An error before the message loop ends the program, shown the way the
// system shows an error that nobody caught.
void ShowApplicationError(Platform& platform, const std::exception& error) {
  const auto* known = dynamic_cast<const Error*>(&error);
  const std::uintptr_t address =
      known != nullptr ? platform.ModuleRelativeAddress(known->Address()) : 0;
  const std::string text = ApplicationErrorText(known != nullptr ? known->ClassName() : "Exception",
                                                platform.ModuleFileName(), address, error.what());
  platform.WriteToStandardError(ForTerminal(text));
  platform.ShowMessageBox(kApplicationErrorTitle, text, MessageBoxKind::Error);
}

}  // namespace

int RunProgram(Platform& platform, RandomSource& random) {
  switch (ChooseStartMode(platform.FirstArgument())) {
    case StartMode::Help:
      platform.WriteToStandardOutput(UsageText());
      return 0;
    case StartMode::Version:
      platform.WriteToStandardOutput(VersionText());
      return 0;
    case StartMode::Unknown:
      // Nothing would ever end the program otherwise.
      platform.WriteToStandardError(UsageText());
      return kUnknownArgumentExitCode;
    case StartMode::Close:
    case StartMode::Configure:
    case StartMode::Run:
      break;
  }

  // Destroys its components, ladybugs newest first and the form last, on
  // every way out, a halt excepted.
  Application app(platform, random);
  try {
    auto owned = std::make_unique<SettingsForm>(app);
    SettingsForm& settingsForm = *owned;
    app.AddComponent(kSettingsFormName, std::move(owned));
    settingsForm.LoadSettingsAndStart();
    platform.RunMessageLoop();
    return settingsForm.ExitCode();
  } catch (const std::exception& error) {
    ShowApplicationError(platform, error);
    return kExitFailureCode;
  }
}

int RunProgram(Platform& platform) {
  SystemRandom random;
  return RunProgram(platform, random);
}

}  // namespace dotwander
