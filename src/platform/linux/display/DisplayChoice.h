// Which display system the Linux program uses, decided once at start from
// the command line and what a Wayland session offers. Pure logic, so that
// the rules can be checked without a display.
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

// Whether to try a Wayland connection at all: when forced, or when the
// environment names a Wayland display (WAYLAND_DISPLAY or WAYLAND_SOCKET).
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
