// A ladybug's timer: enabling it, and when a changed interval restarts the
// period.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fake/FakePlatform.h"
#include "ladybug/LadybugTimer.h"

namespace dotwander {
namespace {

// Runs a timer of 100 ms on the fake clock and notes the virtual time of each tick, so a test can
// compare exact moments. Enabling starts a period, and only a real change of interval restarts a
// running one.
class LadybugTimerTest : public testing::Test {
 protected:
  fake::FakePlatform platform;
  std::vector<std::int64_t> ticks;
  // Comes after the platform it runs on and the list its callback fills.
  LadybugTimer timer{platform, 100, [this] { ticks.push_back(platform.clock.Now()); }};
};

TEST_F(LadybugTimerTest, StartsDisabledAndEnablingStartsThePeriod) {
  platform.Advance(250);
  EXPECT_TRUE(ticks.empty());
  timer.SetEnabled(true);
  platform.Advance(250);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{350, 450}));
}

// The tick still comes at 100; a restart at 60 would have put it off to 160.
TEST_F(LadybugTimerTest, TheSameIntervalChangesNothing) {
  timer.SetEnabled(true);
  platform.Advance(60);
  timer.SetInterval(100);
  timer.SetEnabled(true);
  platform.Advance(40);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{100}));
}

// The 60 ms already waited are dropped: the new period counts from 60 and gives 90 and 120.
TEST_F(LadybugTimerTest, ADifferentIntervalRestartsARunningPeriod) {
  timer.SetEnabled(true);
  platform.Advance(60);
  timer.SetInterval(30);
  platform.Advance(70);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{90, 120}));
}

// Enabled at 100, it ticks at 130, and once disabled it stays silent.
TEST_F(LadybugTimerTest, AnIntervalSetWhileDisabledWaitsForTheEnabling) {
  timer.SetInterval(30);
  platform.Advance(100);
  timer.SetEnabled(true);
  platform.Advance(30);
  timer.SetEnabled(false);
  platform.Advance(100);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{130}));
}

}  // namespace
}  // namespace dotwander
