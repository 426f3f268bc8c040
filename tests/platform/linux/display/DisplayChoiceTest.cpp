// Choosing between X11 and Wayland from the --platform argument and the
// session, and the Qt plugin that goes with the choice.
#include <gtest/gtest.h>

#include <vector>

#include "display/DisplayChoice.h"

namespace dotwander {
namespace {

using System = DisplaySystem;

// Each row runs a whole argument vector through TakeDisplayArguments and checks the system forced,
// the arguments left over and whether an error came back. The program's name is dropped and
// --platform= arguments are taken out wherever they stand, so {"dotwander", "--platform=wayland",
// "/s"} leaves {"/s"}. When the argument is repeated the last one wins: x11 followed by wayland
// gives Wayland. An unknown value is taken out all the same, but forces nothing and sets the
// error.
TEST(DisplayChoice, PlatformArgumentLeavesTheModeArgumentFirst) {
  const struct {
    std::vector<const char*> argv;
    std::optional<System> forced;
    // Only the exact name counts: --platforms passes through without an error. A bare --platform
    // is an error and does not take the word after it as its value, so wayland stays here.
    std::vector<std::string> rest;
    bool error;
  } cases[] = {
      {{"dotwander", "/s"}, std::nullopt, {"/s"}, false},
      {{"dotwander", "--platform=wayland", "/s"}, System::Wayland, {"/s"}, false},
      {{"dotwander", "/c", "--platform=x11"}, System::X11, {"/c"}, false},
      {{"dotwander", "--platform=x11", "--platform=wayland", "/s"}, System::Wayland, {"/s"}, false},
      {{"dotwander", "--platform=x11"}, System::X11, {}, false},
      {{"dotwander", "--platform=xcb", "/s"}, std::nullopt, {"/s"}, true},
      {{"dotwander", "--platform", "wayland"}, std::nullopt, {"wayland"}, true},
      {{"dotwander", "--platform="}, std::nullopt, {}, true},
      {{"dotwander", "--platforms", "/s"}, std::nullopt, {"--platforms", "/s"}, false},
      {{"dotwander", "/p", "1234"}, std::nullopt, {"/p", "1234"}, false},
  };
  for (const auto& c : cases) {
    // The guard keeps a row that holds just the program's name from reading past its vector.
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "");
    const DisplayArguments arguments =
        TakeDisplayArguments(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(arguments.forced, c.forced);
    EXPECT_EQ(arguments.rest, c.rest);
    EXPECT_EQ(!arguments.error.empty(), c.error) << arguments.error;
  }
}

// With nothing forced, an offer that falls short quietly gives X11. Forcing Wayland turns the same
// shortfall into an error, and the choice stays Wayland instead of falling back. Version 3 of the
// layer shell is the lowest that is accepted: 2 still gives X11, 3 and 4 give Wayland.
TEST(DisplayChoice, WaylandWhereTheCompositorOffersTheLayerShell) {
  const WaylandOffer none;
  const WaylandOffer noLayerShell{true, 0, {}};
  const WaylandOffer oldLayerShell{true, 2, {}};
  const WaylandOffer layerShell{true, 3, {}};
  const WaylandOffer newerLayerShell{true, 4, {}};
  const WaylandOffer refused{false, 0, "\"wayland-9\": No such file or directory"};
  const struct {
    const char* name;
    std::optional<System> forced;
    WaylandOffer offer;
    System system;
    bool error;
  } cases[] = {
      {"X11 session", std::nullopt, none, System::X11, false},
      {"GNOME-like: no layer shell", std::nullopt, noLayerShell, System::X11, false},
      {"layer shell too old", std::nullopt, oldLayerShell, System::X11, false},
      {"layer shell v3", std::nullopt, layerShell, System::Wayland, false},
      {"layer shell v4", std::nullopt, newerLayerShell, System::Wayland, false},
      {"socket refused", std::nullopt, refused, System::X11, false},
      {"forced X11 on Wayland", System::X11, newerLayerShell, System::X11, false},
      {"forced Wayland", System::Wayland, layerShell, System::Wayland, false},
      {"forced Wayland, no display", System::Wayland, refused, System::Wayland, true},
      {"forced Wayland, no layer shell", System::Wayland, noLayerShell, System::Wayland, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DisplayChoice choice = ChooseDisplaySystem(c.forced, c.offer);
    EXPECT_EQ(choice.system, c.system);
    EXPECT_EQ(!choice.error.empty(), c.error) << choice.error;
  }
  // The table only asks whether there is an error. The text of the refused connection must also
  // come through in it, so that the message names the display that failed.
  EXPECT_NE(ChooseDisplaySystem(System::Wayland, refused).error.find("wayland-9"),
            std::string::npos);
}

// The two answers are separate. Either a display name or a handed-over socket counts as naming a
// display, and an empty value counts as unset. A session type of x11 rules out a Wayland session
// even when a display is named; otherwise a named display or the type wayland is enough.
TEST(DisplayChoice, WaylandSessionAndNamedDisplayFromTheEnvironment) {
  const struct {
    SessionEnvironment environment;  // WAYLAND_DISPLAY, WAYLAND_SOCKET, XDG_SESSION_TYPE
    bool displayNamed;
    bool waylandSession;
  } cases[] = {
      {{"wayland-0", nullptr, "wayland"}, true, true},
      {{"wayland-0", nullptr, nullptr}, true, true},  // a compositor started by hand
      {{"wayland-1", nullptr, "tty"}, true, true},    // ... from a console login
      {{nullptr, "5", nullptr}, true, true},          // a connection handed over
      {{"", "", "wayland"}, false, true},             // the display's name taken away
      {{nullptr, nullptr, "wayland"}, false, true},
      {{"wayland-0", nullptr, "x11"}, true, false},  // a compositor nested in X11
      {{nullptr, "5", "x11"}, true, false},
      {{nullptr, nullptr, "x11"}, false, false},
      {{"", nullptr, ""}, false, false},
      {{nullptr, nullptr, "tty"}, false, false},
      {{}, false, false},
  };
  for (const auto& c : cases) {
    const SessionEnvironment& e = c.environment;
    // Adding a null pointer to a std::string is undefined, so an unset variable is spelled out,
    // which also tells it from an empty one in the trace.
    SCOPED_TRACE(std::string(e.waylandDisplay ? e.waylandDisplay : "(unset)") + " " +
                 (e.waylandSocket ? e.waylandSocket : "(unset)") + " " +
                 (e.sessionType ? e.sessionType : "(unset)"));
    EXPECT_EQ(NamesWaylandDisplay(e), c.displayNamed);
    EXPECT_EQ(IsWaylandSession(e), c.waylandSession);
  }
}

// A forced system overrides the second argument both ways: Wayland is tried with no display named,
// and X11 keeps it from being tried even when one is.
TEST(DisplayChoice, WaylandIsTriedOnlyWhenNamedOrForced) {
  EXPECT_TRUE(ShouldTryWayland(std::nullopt, true));
  EXPECT_FALSE(ShouldTryWayland(std::nullopt, false));
  EXPECT_TRUE(ShouldTryWayland(System::Wayland, false));
  EXPECT_FALSE(ShouldTryWayland(System::X11, true));
}

TEST(DisplayChoice, QtPluginMatchesTheDisplaySystem) {
  EXPECT_EQ(QtPluginFor(System::X11, true, ""), "xcb");
  EXPECT_EQ(QtPluginFor(System::X11, false, ""), "offscreen");
  // X11's ladybug windows are Qt's xcb windows: no other plugin can serve.
  EXPECT_EQ(QtPluginFor(System::X11, true, "wayland"), "xcb");
  EXPECT_EQ(QtPluginFor(System::Wayland, false, ""), "wayland");
  // On Wayland a plugin named in the last argument is kept, whereas the X11 case above ignores it.
  EXPECT_EQ(QtPluginFor(System::Wayland, false, "xcb"), "xcb");
}

}  // namespace
}  // namespace dotwander
