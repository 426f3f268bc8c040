// The idle watcher on a scripted idle system: run mode at each idle period,
// inhibitions, late events, failures and what stops it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/FakeIdleSystem.h"
#include "idle/IdleWatcher.h"

namespace dotwander {
namespace {

using fake::Event;
using fake::FakeIdleSystem;
using Kind = IdleEvent::Kind;
using Calls = std::vector<std::string>;

// Each test queues events in the fake idle system, lets the watcher work through them, and
// compares the log of calls, the exit code and standard error. The watcher takes the lock,
// connects and then watches; when idle time is reached it asks about inhibitions before it starts
// run mode, and it watches again once run mode has ended. The log and the remaining events live in
// the fake, so a test that runs the watcher several times has to replace it in between.
class IdleWatcherTest : public ::testing::Test {
 protected:
  int Run(std::uint32_t idleMilliseconds = 3000) {
    return IdleWatcher(system, idleMilliseconds).Run();
  }
  FakeIdleSystem system;
};

TEST_F(IdleWatcherTest, RunsTheScreenSaverAtEachIdlePeriodUntilAskedToEnd) {
  system.events = {Event(Kind::IdleReached),    Event(Kind::RunModeEnded, 0),
                   Event(Kind::IdleReached),    Event(Kind::EndRequested),
                   Event(Kind::EndRequested),  // a second request changes nothing
                   Event(Kind::RunModeEnded, 0)};
  EXPECT_EQ(Run(), 0);
  // The first watch counts from now, the one after run mode from the last input. An end request
  // during run mode asks it to end once, and the watcher returns after it has ended.
  EXPECT_EQ(system.calls, (Calls{"lock", "connect", "watch 3000 from now", "inhibited? no",
                                 "start run mode", "watch 3000 from last input", "inhibited? no",
                                 "start run mode", "end run mode"}));
  EXPECT_EQ(system.standardError, "");
}

TEST_F(IdleWatcherTest, AnEndRequestWhileWatchingEndsAtOnce) {
  system.events = {Event(Kind::EndRequested)};
  EXPECT_EQ(Run(), 0);
  // No run mode is running, so there is nothing to end and the log stops at the watch.
  EXPECT_EQ(system.calls, (Calls{"lock", "connect", "watch 3000 from now"}));
}

TEST_F(IdleWatcherTest, AnInhibitionPostponesRunModeToAFullIdleTimeAfterItsEnd) {
  // The inhibition is checked again after the idle time when that is short, 3000, but after 10000
  // when the idle time is 600000.
  for (const auto& [idle, check] : {std::pair{3000u, "3000"}, std::pair{600000u, "10000"}}) {
    SCOPED_TRACE(idle);
    system = FakeIdleSystem();
    // One answer is used for each question. The first two postpone run mode, the third ends the
    // inhibition and starts a new watch, and the fourth, asked when that watch runs out, lets run
    // mode start.
    system.inhibited = {true, true, false, false};
    system.events = {Event(Kind::IdleReached),        Event(Kind::InhibitionCheckDue),
                     Event(Kind::InhibitionCheckDue), Event(Kind::IdleReached),
                     Event(Kind::EndRequested),       Event(Kind::RunModeEnded, 0)};
    EXPECT_EQ(Run(idle), 0);
    const std::string watch = "watch " + std::to_string(idle) + " from now";
    EXPECT_EQ(system.calls, (Calls{"lock", "connect", watch, "inhibited? yes",
                                   std::string("check inhibition in ") + check, "inhibited? yes",
                                   std::string("check inhibition in ") + check, "inhibited? no",
                                   watch, "inhibited? no", "start run mode", "end run mode"}));
  }
}

TEST_F(IdleWatcherTest, EventsThatComeLateChangeNothing) {
  system.events = {Event(Kind::InhibitionCheckDue),  // the inhibition ended long ago
                   Event(Kind::RunModeEnded, 0),     // no run mode runs
                   Event(Kind::IdleReached),        Event(Kind::IdleReached),
                   Event(Kind::InhibitionCheckDue), Event(Kind::EndRequested),
                   Event(Kind::RunModeEnded, 0)};
  EXPECT_EQ(Run(), 0);
  // Only the first IdleReached and the EndRequested leave calls here. The second IdleReached and
  // the second check arrive while run mode is running and are ignored.
  EXPECT_EQ(system.calls, (Calls{"lock", "connect", "watch 3000 from now", "inhibited? no",
                                 "start run mode", "end run mode"}));
}

TEST_F(IdleWatcherTest, FailuresEndTheWatcherWithAMessage) {
  struct Case {
    const char* what;
    std::vector<IdleEvent> events;
    const char* message;
    bool endsRunMode;
  };
  IdleEvent lost = Event(Kind::Failed);
  // The reason is set separately because it becomes the message, after the program's name.
  lost.reason = "lost the connection to the desktop";
  // A run mode ended by a signal is reported by the signal's number, not by its exit code of -1. A
  // failing exit code still counts after an end request, so that case returns 1 as well.
  const Case cases[] = {
      // Run mode's own failure was shown by run mode; once is enough.
      {"run mode failed",
       {Event(Kind::IdleReached), Event(Kind::RunModeEnded, 1)},
       "dotwander: run mode ended with exit code 1\n",
       false},
      {"run mode killed",
       {Event(Kind::IdleReached), Event(Kind::RunModeEnded, -1, 9)},
       "dotwander: run mode was ended by signal 9\n",
       false},
      {"run mode failed while ending",
       {Event(Kind::IdleReached), Event(Kind::EndRequested), Event(Kind::RunModeEnded, 1)},
       "dotwander: run mode ended with exit code 1\n",
       true},
      {"desktop lost while watching",
       {lost},
       "dotwander: lost the connection to the desktop\n",
       false},
      {"desktop lost in run mode",
       {Event(Kind::IdleReached), lost},
       "dotwander: lost the connection to the desktop\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    system = FakeIdleSystem();
    system.events.assign(c.events.begin(), c.events.end());
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(system.standardError, c.message);
    // When the desktop is lost during run mode the watcher ends run mode itself, as its last call,
    // without waiting for a RunModeEnded event.
    EXPECT_EQ(system.calls.back() == "end run mode", c.endsRunMode);
    // No event may be left over, which shows that a watcher asked to end still waited for run
    // mode's exit code.
    EXPECT_TRUE(system.events.empty());
  }
}

TEST_F(IdleWatcherTest, WhatStopsItBeforeItWatches) {
  struct Case {
    const char* what;
    SessionLockOutcome::Kind lock;
    const char* lockDetail;
    const char* connectFailure;  // none when null
    const char* message;
    Calls calls;
  };
  using Lock = SessionLockOutcome::Kind;
  // The calls show how far each start gets: without the lock it does not try to connect, and
  // without a connection it does not watch.
  const Case cases[] = {
      {"another watcher",
       Lock::HeldByAnother,
       "/run/user/1000/dotwander-idle-x11-0.lock",
       nullptr,
       "dotwander: an idle watcher already runs in this session (lock "
       "/run/user/1000/dotwander-idle-x11-0.lock)\n",
       {"lock"}},
      {"no lock", Lock::Failed, "XDG_RUNTIME_DIR is not set", nullptr,
       "dotwander: XDG_RUNTIME_DIR is not set\n", Calls{"lock"}},
      {"no display", Lock::Taken, "lock", "Cannot open an X display: DISPLAY is not set",
       "dotwander: Cannot open an X display: DISPLAY is not set\n", Calls{"lock", "connect"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    system = FakeIdleSystem();
    // The detail is the lock's path when another watcher holds it, and the whole reason when
    // taking it failed.
    system.lock = {c.lock, c.lockDetail};
    if (c.connectFailure) system.connectFailure = c.connectFailure;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(system.standardError, c.message);
    EXPECT_EQ(system.calls, c.calls);
  }
}

TEST_F(IdleWatcherTest, RunModeThatCannotStartEndsTheWatcher) {
  system.runModeFailure = "cannot start run mode: Resource temporarily unavailable";
  system.events = {Event(Kind::IdleReached)};
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(system.standardError,
            "dotwander: cannot start run mode: Resource temporarily unavailable\n");
  // The failed attempt is logged and is the last call, since there is no run mode to end.
  EXPECT_EQ(system.calls.back(), "start run mode");
}

}  // namespace
}  // namespace dotwander
