/*
 * Turns the command line, the session's environment and the result of a Wayland connection try
 * into one choice of display system, and that choice into a Qt plugin name. TakeDisplayArguments
 * yields the forced system that ShouldTryWayland and ChooseDisplaySystem take; the offer is judged
 * only after the try. Apart from ReadSessionEnvironment, the functions work on their arguments
 * alone and keep no state between calls.
 */
#include "display/DisplayChoice.h"

#include <cstdlib>
#include <string_view>

#include "idle/IdleSystem.h"

namespace dotwander {
namespace {

bool Named(const char* value) { return value && *value; }

}  // namespace

DisplayArguments TakeDisplayArguments(int argc, const char* const* argv) {
  constexpr std::string_view kOption = "--platform";
  DisplayArguments result;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i] ? argv[i] : "";
    if (!argument.starts_with(kOption)) {
      result.rest.emplace_back(argument);
      continue;
    }
    // What follows the option decides: "=x11" is taken, an empty rest or "=foo" is an error, and
    // "x" from "--platformx" goes to the core. The empty test must come before front(), which
    // needs a character.
    const std::string_view value = argument.substr(kOption.size());
    if (value == "=x11") {
      // A later valid option replaces an earlier one, but an error once set stays.
      result.forced = DisplaySystem::X11;
    } else if (value == "=wayland") {
      result.forced = DisplaySystem::Wayland;
    } else if (value.empty() || value.front() == '=') {
      result.error = "--platform takes x11 or wayland (as --platform=x11 or --platform=wayland)";
    } else {
      result.rest.emplace_back(argument);  // "--platformx" is not ours
    }
  }
  return result;
}

std::vector<std::string> CoreArguments(int argc, char** argv) {
  return TakeDisplayArguments(argc, argv).rest;
}

std::string PlatformArgument(DisplaySystem system) {
  return system == DisplaySystem::X11 ? "--platform=x11" : "--platform=wayland";
}

SessionEnvironment ReadSessionEnvironment() {
  return {std::getenv("WAYLAND_DISPLAY"), std::getenv("WAYLAND_SOCKET"),
          std::getenv("XDG_SESSION_TYPE")};
}

bool NamesWaylandDisplay(const SessionEnvironment& environment) {
  return Named(environment.waylandDisplay) || Named(environment.waylandSocket);
}

bool IsWaylandSession(const SessionEnvironment& environment) {
  // A null pointer must not reach string_view, which would read through it; an unset type becomes
  // "", matches neither name and leaves the decision to the display variables.
  const std::string_view type = Named(environment.sessionType) ? environment.sessionType : "";
  if (type == "x11") return false;
  if (type == "wayland") return true;
  return NamesWaylandDisplay(environment);
}

bool ShouldTryWayland(std::optional<DisplaySystem> forced, bool waylandDisplayNamed) {
  if (forced) return *forced == DisplaySystem::Wayland;
  return waylandDisplayNamed;
}

DisplayChoice ChooseDisplaySystem(std::optional<DisplaySystem> forced, const WaylandOffer& offer) {
  // Version 2 on a live connection counts as no layer shell: unforced that gives X11, forced to
  // Wayland it gives an error.
  const bool layerShell = offer.connected && offer.layerShellVersion >= kLeastLayerShellVersion;
  if (forced == DisplaySystem::X11) return {DisplaySystem::X11, {}};
  if (forced == DisplaySystem::Wayland) {
    if (!offer.connected) {
      return {DisplaySystem::Wayland,
              "Cannot connect to the Wayland display" +
                  (offer.connectionError.empty() ? std::string() : ": " + offer.connectionError)};
    }
    if (!layerShell) {
      return {DisplaySystem::Wayland,
              "The Wayland compositor offers no layer shell (zwlr_layer_shell_v1 version 3 or "
              "later), which the ladybugs need; try --platform=x11"};
    }
    return {DisplaySystem::Wayland, {}};
  }
  return {layerShell ? DisplaySystem::Wayland : DisplaySystem::X11, {}};
}

std::string QtPluginFor(DisplaySystem system, bool xDisplayOpened, const std::string& userChoice) {
  if (system == DisplaySystem::Wayland) return userChoice.empty() ? "wayland" : userChoice;
  return xDisplayOpened ? "xcb" : "offscreen";
}

}  // namespace dotwander
