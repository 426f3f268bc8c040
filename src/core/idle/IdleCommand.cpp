/*
 * Carries an idle option from the command line to its exit code. The arguments are parsed first,
 * then the idle system is created, and an autostart change or a watcher runs on it. An empty
 * result leaves the arguments to the caller.
 */
#include "idle/IdleCommand.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/Dispatch.h"
#include "idle/IdleArguments.h"
#include "idle/IdleSystem.h"
#include "idle/IdleWatcher.h"

namespace dotwander {

std::optional<int> RunIdleCommand(int argc, char** argv) {
  const std::vector<std::string> coreArguments = CoreArguments(argc, argv);
  // These views point into coreArguments, which must outlive them.
  const std::vector<std::string_view> arguments(coreArguments.begin(), coreArguments.end());
  IdleCommand command;
  const IdleCommandParse parse = ParseIdleCommand(arguments, command);
  if (parse == IdleCommandParse::NotIdle) return std::nullopt;
  // A system with screen-saver machinery of its own has no idle system;
  // there the options mean nothing, like any unknown argument.
  const auto system = CreateIdleSystem(argc, argv);
  if (!system) return std::nullopt;
  if (parse == IdleCommandParse::Invalid) {
    system->WriteToStandardError(UsageText());
    return kUnknownArgumentExitCode;
  }
  if (command.kind == IdleCommandKind::Autostart) {
    const AutostartOutcome outcome = system->SetAutostart(command.autostartOn);
    if (!outcome.ok) {
      system->WriteToStandardError(system->ProgramName() + ": " + outcome.message + "\n");
      return 1;
    }
    system->WriteToStandardOutput(outcome.message + "\n");
    return 0;
  }
  // Run blocks until the watcher ends; the watcher holds only a reference, so system must live
  // that long.
  return IdleWatcher(*system, command.idleMilliseconds).Run();
}

}  // namespace dotwander
