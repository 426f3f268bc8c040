// Which idle source the watcher takes in each kind of session, and what makes
// a session a Wayland one.
#include <gtest/gtest.h>

#include <string>

#include "idle/IdleSourceChoice.h"

namespace dotwander {
namespace {

struct ChoiceCase {
  const char* name;
  IdleSessionFacts facts;
  IdleSourceKind expected;
  // The other rows leave it empty, since their reason is not looked at.
  const char* reasonNames;  // a word the reason must hold, for None
};

// A connected Wayland session with a seat, where the flags say which idle sources are on offer.
// The X display stays present by default, as with Xwayland, so a choice that looked for an X
// display first would fail the Wayland rows.
IdleSessionFacts Wayland(bool ext, bool kde, bool mutter, bool x11Display = true) {
  IdleSessionFacts facts;
  facts.waylandSession = true;
  facts.x11Display = x11Display;
  facts.waylandConnected = true;
  facts.waylandSeat = true;
  facts.extIdleNotifier = ext;
  facts.kdeIdle = kde;
  facts.mutterIdleMonitor = mutter;
  return facts;
}

// Leaves the Wayland facts at their defaults. The Mutter flag is there to show that its presence
// does not displace the X server as the source.
IdleSessionFacts X11Session(bool mutter) {
  IdleSessionFacts facts;
  facts.x11Display = true;
  facts.mutterIdleMonitor = mutter;
  return facts;
}

// The seat fact stays true here, so the reason has to come from the missing connection.
IdleSessionFacts Unreachable() {
  IdleSessionFacts facts = Wayland(false, false, false);
  facts.waylandConnected = false;
  return facts;
}

// Both protocols are on offer, so the missing seat alone must keep them from being chosen.
IdleSessionFacts Seatless() {
  IdleSessionFacts facts = Wayland(true, true, false);
  facts.waylandSeat = false;
  return facts;
}

TEST(IdleSourceChoice, PicksTheSourceThatSeesAllInputOfTheSession) {
  const ChoiceCase cases[] = {
      // GNOME on X11 included: the X server sees every input there.
      {"x11 session", X11Session(false), IdleSourceKind::X11, ""},
      {"gnome on x11", X11Session(true), IdleSourceKind::X11, ""},
      // Xwayland's idle time would miss every native window's input.
      {"kwin: both protocols", Wayland(true, true, false), IdleSourceKind::WaylandExtIdle, ""},
      {"sway 1.7: kde idle only", Wayland(false, true, false), IdleSourceKind::WaylandKdeIdle, ""},
      {"protocol beats mutter", Wayland(false, true, true), IdleSourceKind::WaylandKdeIdle, ""},
      {"gnome on wayland", Wayland(false, false, true), IdleSourceKind::MutterIdleMonitor, ""},
      {"no seat, mutter",
       [] {
         // Mutter's monitor is taken although both protocols are offered, because it is the one
         // source here that does not need the seat.
         IdleSessionFacts f = Seatless();
         f.mutterIdleMonitor = true;
         return f;
       }(),
       IdleSourceKind::MutterIdleMonitor, ""},
      {"weston: nothing", Wayland(false, false, false), IdleSourceKind::None, "org_kde_kwin_idle"},
      {"compositor unreachable", Unreachable(), IdleSourceKind::None, "connect"},
      {"no seat", Seatless(), IdleSourceKind::None, "seat"},
      {"no session at all", IdleSessionFacts{}, IdleSourceKind::None, "DISPLAY"},
  };
  for (const ChoiceCase& c : cases) {
    const IdleSourceChoice choice = ChooseIdleSource(c.facts);
    EXPECT_EQ(choice.kind, c.expected) << c.name;
    if (c.expected == IdleSourceKind::None) {
      EXPECT_NE(choice.reason.find(c.reasonNames), std::string::npos)
          << c.name << ": " << choice.reason;
    }
  }
}

// The display name must be set and not empty, and the session type must not be x11. A missing type
// does not count against the session, and a socket alone does not make one.
TEST(IdleSourceChoice, TheWatchersWaylandSessionIsOneThatNamesItsCompositor) {
  const struct {
    const char* name;
    SessionEnvironment environment;  // WAYLAND_DISPLAY, WAYLAND_SOCKET, XDG_SESSION_TYPE
    bool waylandSession;
  } cases[] = {
      {"wayland session", {"wayland-0", nullptr, "wayland"}, true},
      {"no session type", {"wayland-0", nullptr, nullptr}, true},
      {"compositor nested in X11", {"wayland-0", nullptr, "x11"}, false},
      // Wayland sessions, but nothing to connect to or lock by.
      {"display unset", {nullptr, nullptr, "wayland"}, false},
      {"display empty", {"", nullptr, "wayland"}, false},
      {"socket only", {nullptr, "5", nullptr}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsNamedWaylandSession(c.environment), c.waylandSession) << c.name;
  }
}

}  // namespace
}  // namespace dotwander
