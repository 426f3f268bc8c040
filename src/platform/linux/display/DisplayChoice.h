// Which display system the Linux program uses, decided once at start from
// the command line and what a Wayland session offers, and what makes a
// session a Wayland one, which the idle watcher and run mode's GNOME watch
// ask too. Pure logic, so that the rules can be checked without a display.
//
// A Wayland session whose compositor offers the layer shell (version 3 or
// later) gets the native Wayland platform; anything else gets X11, through
// Xwayland where that is what there is. "--platform=x11" or
// "--platform=wayland", anywhere on the command line, forces one; the rest
// of the command line (the screen-saver argument first) is the core's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dotwander {

enum class DisplaySystem { X11, Wayland };

struct DisplayArguments {
  std::optional<DisplaySystem> forced;
  // The arguments after the program's name without any "--platform=".
  std::vector<std::string> rest;
  // Set when a "--platform" argument names no display system.
  std::string error;
};
DisplayArguments TakeDisplayArguments(int argc, const char* const* argv);
// CoreArguments (idle/IdleSystem.h), what the idle options are read from,
// is TakeDisplayArguments' `rest`.
// The argument that forces `system`: "--platform=x11" or "--platform=wayland".
std::string PlatformArgument(DisplaySystem system);

// What the environment says about the session, as getenv gives it (null:
// not set; an empty value counts as not set).
struct SessionEnvironment {
  const char* waylandDisplay = nullptr;  // WAYLAND_DISPLAY
  const char* waylandSocket = nullptr;   // WAYLAND_SOCKET
  const char* sessionType = nullptr;     // XDG_SESSION_TYPE
};
SessionEnvironment ReadSessionEnvironment();

// Whether a Wayland display is named to connect to: WAYLAND_DISPLAY, or
// WAYLAND_SOCKET (a connection handed over by the compositor).
bool NamesWaylandDisplay(const SessionEnvironment& environment);

// Whether the session is a Wayland one, so that an X server in it is
// Xwayland and sees only its own clients' input. XDG_SESSION_TYPE decides
// where it says "x11" (a compositor nested in an X11 session does not make
// the session a Wayland one) or "wayland" (also when WAYLAND_DISPLAY was
// taken away to send programs to Xwayland); otherwise, as when a compositor
// is started from a console login ("tty") or outside any login, a named
// Wayland display does.
bool IsWaylandSession(const SessionEnvironment& environment);

// Whether to try a Wayland connection at all: when forced, or when the
// environment names a Wayland display (NamesWaylandDisplay). Not the session
// type: a compositor the program was started under is where its windows
// belong, a nested one too, and one that is not named is not guessed at.
bool ShouldTryWayland(std::optional<DisplaySystem> forced, bool waylandDisplayNamed);

// What a try at the Wayland display found.
struct WaylandOffer {
  bool connected = false;
  std::uint32_t layerShellVersion = 0;  // 0: not offered
  std::string connectionError;          // why it did not connect
};

struct DisplayChoice {
  DisplaySystem system = DisplaySystem::X11;
  // Non-empty when the forced system cannot be used: the program says so
  // and ends.
  std::string error;
};
inline constexpr std::uint32_t kLeastLayerShellVersion = 3;
DisplayChoice ChooseDisplaySystem(std::optional<DisplaySystem> forced, const WaylandOffer& offer);

// The Qt platform plugin that matches: the ladybug windows of X11 are Qt's
// own xcb windows, so X11 always gets "xcb" ("offscreen" without an X
// display); on Wayland Qt only shows the dialog and the boxes, so a plugin
// the user chose (QT_QPA_PLATFORM) is kept.
std::string QtPluginFor(DisplaySystem system, bool xDisplayOpened, const std::string& userChoice);

}  // namespace dotwander
