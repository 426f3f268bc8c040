// The program on a desktop of several monitors: run mode deals the
// ladybugs over them, a ladybug added in configure mode starts on the
// monitor under the pointer, ladybugs walk across to a monitor that
// continues the desktop, a monitor that goes takes no ladybug with it, and
// a ladybug is drawn at the density of the monitor it is on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/SettingsForm.h"
#include "fake/FakePlatform.h"
#include "fake/LadybugScript.h"
#include "fake/ScriptedRandom.h"
#include "ladybug/Ladybug.h"

namespace dotwander {
namespace {

// Each test sets up a Desk, whose fake platform supplies the monitors, the pointer and the clock,
// drives the form or the application, and reads back window moves and presented frames. Positions
// are the top-left corners of the ladybug windows, so the monitor a ladybug is on is judged from
// its middle, half a side further. New monitors take effect on ladybugs already walking through
// MonitorsChanged, while those created later use the list as it is then.
Monitor MonitorAt(int x, int y, int width, int height, bool primary = false, double scale = 1.0) {
  return {{x, y, width, height}, {width, height}, scale, primary};
}

// Reported with the primary second, as a platform may.
const Monitors kThree = {MonitorAt(-800, 0, 800, 600), MonitorAt(0, 0, 1024, 768, true),
                         MonitorAt(1024, 100, 640, 480)};

struct Desk {
  // The application member exists before this body runs, but the form is made only after the
  // argument, monitors and settings are in place.
  explicit Desk(const char* argument, int ladybugs = 1) {
    platform.firstArgument = argument;
    platform.monitors = kThree;
    platform.settings.Plant({"Flies", fake::StoredType::Integer, ladybugs, 4});
    auto owned = std::make_unique<SettingsForm>(app);
    // The raw pointer is taken before the move, which empties owned. The application owns the form
    // from then on, so form is valid only while the application keeps it.
    form = owned.get();
    app.AddComponent(kSettingsFormName, std::move(owned));
  }
  ScreenPoint FirstPositionOf(std::size_t window) {
    return platform.windows.at(window).moves.at(0);
  }

  fake::FakePlatform platform;
  fake::ScriptedRandom random;
  Application app{platform, random};
  SettingsForm* form = nullptr;
};

TEST(SeveralMonitors, RunModeDealsTheLadybugsOverTheMonitorsPrimaryFirst) {
  Desk desk("/s", 5);
  desk.form->LoadSettingsAndStart();
  ASSERT_EQ(desk.platform.windows.size(), 5u);
  // The primary's centre comes first: 1024x768 gives 512,384. The left monitor gives -800 + 400 =
  // -400, the right one 1024 + 320 = 1344 and 100 + 240 = 340. The fourth and fifth ladybugs begin
  // the round again.
  const ScreenPoint expected[] = {{512, 384}, {-400, 300}, {1344, 340}, {512, 384}, {-400, 300}};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(desk.FirstPositionOf(i), expected[i]);
  }
}

TEST(SeveralMonitors, ALadybugAddedInConfigureModeStartsUnderThePointer) {
  struct Case {
    ScreenPoint cursor;
    ScreenPoint start;
  };
  // The first two pointers are on the left and right monitors. The point 1100,50 is above the
  // right monitor, whose top is at 100, and beyond the primary's width, so it is on none and the
  // primary is used.
  for (const Case& c : {Case{{-10, 599}, {-400, 300}}, Case{{1100, 150}, {1344, 340}},
                        Case{{1100, 50}, {512, 384}}}) {
    SCOPED_TRACE(testing::Message() << c.cursor.x << "," << c.cursor.y);
    Desk desk("/c");
    desk.form->LoadSettingsAndStart();
    // The pointer is set after the start and before the ladybug is added, since its place at that
    // moment decides the monitor.
    desk.platform.cursor = c.cursor;
    desk.form->AddLadybug();
    ASSERT_EQ(desk.platform.windows.size(), 1u);
    EXPECT_EQ(desk.FirstPositionOf(0), c.start);
  }
}

TEST(SeveralMonitors, LadybugsWalkAcrossAnEdgeWhereAMonitorContinues) {
  Desk desk("/c");
  desk.platform.monitors = Monitors{MonitorAt(0, 0, 200, 200, true), MonitorAt(200, 0, 200, 200)};
  // Heading 15: +2.5 and -0.25 a step, from 100,100, for 100 steps.
  fake::QueueCreation(desk.random, {.heading = 15, .steps = 100, .turn = 0});
  Ladybug& ladybug = desk.app.CreateLadybug();
  // Seventy ticks at 2.5 a step reach x = 275 at most, within the 100 queued steps, so no new walk
  // has to be scripted. Passing 250 takes more than 60 steps.
  for (int tick = 0; tick < 70; ++tick) desk.platform.Advance(20);
  // On one 200-pixel monitor it would have turned at x = 160.
  EXPECT_GT(ladybug.PosX(), 250);
  EXPECT_EQ(ladybug.Heading(), 15);
  EXPECT_EQ(ladybug.Direction(), 15);
}

TEST(SeveralMonitors, AMonitorThatGoesLeavesItsLadybugsOnTheNearestOne) {
  Desk desk("/s", 3);
  desk.form->LoadSettingsAndStart();
  // The right monitor goes; the left one is resized, which moves nothing
  // that is still on the desktop.
  desk.platform.monitors = Monitors{MonitorAt(-640, 0, 640, 480), MonitorAt(0, 0, 1024, 768, true)};
  // The ladybugs are in dealing order: index 1 is on the left monitor and index 2 on the right
  // one.
  const double leftX = desk.app.Ladybugs()[1]->PosX();
  desk.platform.programEvents->MonitorsChanged();
  const Ladybug& moved = *desk.app.Ladybugs()[2];
  // The right ladybug stood at 1344,340. The primary's right limit is its width less the ladybug's
  // 40, so x becomes 984, while y already fits and stays.
  EXPECT_DOUBLE_EQ(moved.PosX(), 1024 - 40);
  EXPECT_DOUBLE_EQ(moved.PosY(), 340);
  EXPECT_EQ(desk.platform.windows.at(2).moves.back(), (ScreenPoint{984, 340}));
  EXPECT_DOUBLE_EQ(desk.app.Ladybugs()[1]->PosX(), leftX);
  // Every monitor gone: the ladybugs wait, and walk on when one comes.
  desk.platform.monitors = Monitors{};
  desk.platform.programEvents->MonitorsChanged();
  desk.platform.Advance(3000);
  desk.platform.monitors = kThree;
  desk.platform.programEvents->MonitorsChanged();
  desk.platform.Advance(8000);
  EXPECT_NE(desk.app.Ladybugs()[0]->PosX(), 512);
}

TEST(SeveralMonitors, ALadybugIsDrawnAtTheDensityOfTheMonitorUnderItsMiddle) {
  for (const bool small : {false, true}) {
    SCOPED_TRACE(small ? "small" : "big");
    Desk desk("/c");
    desk.form->LoadSettingsAndStart();
    // It starts at 100,100 on the 200 % monitor and walks right onto the
    // 100 % one.
    desk.platform.monitors =
        Monitors{MonitorAt(0, 0, 200, 200, true, 2.0), MonitorAt(200, 0, 200, 200, false, 1.0)};
    fake::QueueCreation(desk.random, {.small = small, .heading = 15, .steps = 100, .turn = 0});
    desk.app.CreateLadybug();
    for (int tick = 0; tick < 70; ++tick) desk.platform.Advance(20);
    const int side = small ? 35 : 40;
    const std::vector<fake::PresentedFrame>& presented = desk.platform.windows.at(0).presented;
    ASSERT_GT(presented.size(), 60u);
    for (const fake::PresentedFrame& frame : presented) {
      // The middle decides. A big ladybug at x = 179 has it at 199 and is drawn at density 2; at
      // 180 it is on the next monitor. For a small one 35 / 2 is 17, so the change comes between
      // 182 and 183.
      const int density = frame.at.x + side / 2 < 200 ? 2 : 1;
      ASSERT_EQ(frame.density, density) << "at " << frame.at.x;
      ASSERT_EQ(frame.size, (PixelSize{side * density, side * density})) << "at " << frame.at.x;
    }
    // The loop would also pass if the ladybug had never left one monitor; the first and last
    // frames show that both were reached.
    EXPECT_EQ(presented.front().density, 2);
    EXPECT_EQ(presented.back().density, 1);
  }
}

TEST(SeveralMonitors, AStandingLadybugIsDrawnAgainWhenItsMonitorChangesScale) {
  Desk desk("/c");
  desk.form->LoadSettingsAndStart();
  desk.platform.monitors = Monitors{MonitorAt(0, 0, 400, 400, true)};
  // The ladybug is in a long pause and the clock is not advanced, so a second frame can only come
  // from the monitor change.
  fake::QueueCreation(desk.random, {.longPause = true, .pause = 5999});
  desk.app.CreateLadybug();
  const std::vector<fake::PresentedFrame>& presented = desk.platform.windows.at(0).presented;
  ASSERT_EQ(presented.size(), 1u);
  desk.platform.programEvents->MonitorsChanged();
  EXPECT_EQ(presented.size(), 1u) << "nothing changed, nothing drawn";
  desk.platform.monitors = Monitors{MonitorAt(0, 0, 400, 400, true, 3.0)};
  desk.platform.programEvents->MonitorsChanged();
  ASSERT_EQ(presented.size(), 2u);
  EXPECT_EQ(presented.back().density, 3);
  // The side of 40 times scale 3 gives 120, and the window stays where it was.
  EXPECT_EQ(presented.back().size, (PixelSize{120, 120}));
  EXPECT_EQ(presented.back().at, presented.front().at);
}

TEST(SeveralMonitors, AtFractionalScalesALadybugIsItsLogicalSizeTimesTheScale) {
  for (const bool fractional : {true, false}) {
    for (const bool small : {false, true}) {
      SCOPED_TRACE(std::string(small ? "small" : "big") + (fractional ? "" : ", whole only"));
      Desk desk("/c");
      // With fractional scales the frame carries the exact scale. Otherwise its scale is 0 and the
      // picture is shown at the whole density, 2 for both monitors.
      desk.platform.fractionalScales = fractional;
      desk.form->LoadSettingsAndStart();
      // It starts at 100,100 on the 125 % monitor and walks right onto the
      // 150 % one.
      desk.platform.monitors =
          Monitors{MonitorAt(0, 0, 200, 200, true, 1.25), MonitorAt(200, 0, 200, 200, false, 1.5)};
      fake::QueueCreation(desk.random, {.small = small, .heading = 15, .steps = 100, .turn = 0});
      desk.app.CreateLadybug();
      for (int tick = 0; tick < 70; ++tick) desk.platform.Advance(20);
      const int side = small ? 35 : 40;
      const std::vector<fake::PresentedFrame>& presented = desk.platform.windows.at(0).presented;
      ASSERT_GT(presented.size(), 60u);
      for (const fake::PresentedFrame& frame : presented) {
        const double scale = frame.at.x + side / 2 < 200 ? 1.25 : 1.5;
        ASSERT_EQ(frame.density, 2) << "at " << frame.at.x;
        if (fractional) {
          // Halves round up: a small ladybug is 35 * 1.25 = 43.75, so 44 pixels, and 35 * 1.5 =
          // 52.5, so 53. A big one is 50 and then 60.
          const int expected = static_cast<int>(std::floor(side * scale + 0.5));
          ASSERT_EQ(frame.scale, scale) << "at " << frame.at.x;
          ASSERT_EQ(frame.size, (PixelSize{expected, expected})) << "at " << frame.at.x;
        } else {
          ASSERT_EQ(frame.scale, 0.0);
          ASSERT_EQ(frame.size, (PixelSize{2 * side, 2 * side})) << "at " << frame.at.x;
        }
      }
      const Ladybug& ladybug = *desk.app.Ladybugs()[0];
      EXPECT_EQ(ladybug.PictureScale(), fractional ? 1.5 : 2.0);
      EXPECT_EQ(ladybug.Density(), 2);
    }
  }
}

}  // namespace
}  // namespace dotwander
