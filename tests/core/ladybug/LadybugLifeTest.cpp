// One ladybug on the fake platform: its creation, its first picture, its
// runs, edges and hovering, and how it reports a failing window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Application.h"
#include "fake/FakePlatform.h"
#include "fake/LadybugScript.h"
#include "ladybug/Ladybug.h"

namespace dotwander {
namespace {

using fake::LadybugScript;

// Drives real ladybugs through the application on a fake platform, where time moves only as far as
// a test advances it and the random draws come from a script. A test queues the draws, creates a
// ladybug, steps from one timer tick to the next and then reads what the fakes recorded: the
// window's moves and pictures, the message boxes and the log of draws. Screen and work area are
// set before creation, because the starting point is worked out from them then.
class LadybugLife : public testing::Test {
 protected:
  LadybugLife() {
    platform.screen = {640, 480};
    platform.workArea = {640, 440};
  }

  // The draws are queued first because creation takes them at once. The queue must be empty
  // afterwards: a leftover draw would be used up by the next run or the next ladybug and shift its
  // whole script.
  Ladybug& Create(const LadybugScript& script) {
    fake::QueueCreation(random, script);
    Ladybug& ladybug = app.CreateLadybug();
    EXPECT_EQ(random.Queued(), 0u);
    return ladybug;
  }
  fake::FakeWindowRecord& WindowOf(const Ladybug& ladybug) {
    return *platform.FindWindow(ladybug.Name());
  }
  // The index counts the timers on the fake clock, which line up with the ladybugs in order of
  // creation. A bad index throws instead of reading past the end.
  const fake::FakeTimer& TimerOf(std::size_t index) { return *platform.clock.Timers().at(index); }
  // Moves time on to the ladybug's next tick.
  void NextTick(std::size_t index = 0) {
    // Advancing by the difference lands exactly on the due time, so this one timer ticks once.
    // Timers of other ladybugs that fall due on the way tick as well.
    platform.Advance(TimerOf(index).DueAt() - platform.clock.Now());
  }
  // Takes the size the log had before the action under test, and returns a copy of what was added
  // since.
  std::vector<std::string> LogSince(std::size_t from) {
    return {random.log.begin() + static_cast<std::ptrdiff_t>(from), random.log.end()};
  }

  fake::FakePlatform platform;
  fake::ScriptedRandom random;
  // Declared last, since it is built from the two fakes above and has to be destroyed before them.
  Application app{platform, random};
};

// Two ladybugs show that every creation repeats the same sequence. Only the last draw differs: a
// short pause draws from 1000 values, a long one from 5000.
TEST_F(LadybugLife, CreationDrawsInItsOrder) {
  Create({.pause = 300});
  Create({.nameNumber = 1, .longPause = true, .pause = 4000});
  const std::vector<std::string> creation = {
      "Reseed", "Random(2)",  "Random(9999)", "Random(2)", "Random(3)",
      "Reseed", "Random(15)", "Random(100)",  "Random(3)", "Random(10)"};
  std::vector<std::string> expected = creation;
  expected.push_back("Random(1000)");
  expected.insert(expected.end(), creation.begin(), creation.end());
  expected.push_back("Random(5000)");
  EXPECT_EQ(random.log, expected);
}

// The first picture is frame 1_1 even though the heading is 7; the ladybug's own direction appears
// with the first tick, as 7_1. The centre is that of the screen, not of the work area, so y is 480
// / 2 = 240 and not 220.
TEST_F(LadybugLife, ShowsFrameOneOfItsSizeAtTheScreenCentreBeforeTheWindowAppears) {
  struct Case {
    bool small;
    int shade;
    const char* frame;
    PixelSize size;
  };
  for (const Case& c : {Case{false, 0, "1_1", {40, 40}}, Case{true, 2, "1_1sml", {35, 35}}}) {
    SCOPED_TRACE(c.frame);
    Ladybug& ladybug = Create({.small = c.small, .shade = c.shade, .heading = 7});
    const fake::FakeWindowRecord& window = WindowOf(ladybug);
    // Exactly one picture was there when the window was first shown, so it never appears empty.
    EXPECT_EQ(window.presentsWhenFirstShown, 1);
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.position, (ScreenPoint{320, 240}));
    EXPECT_EQ(window.presented.at(0).size, c.size);
    ShadeOverlay shade;
    if (c.shade == 2) shade.Load("black2");
    FrameCompositor compositor;
    const FrameImageView expected = compositor.Compose(c.frame, shade);
    EXPECT_EQ(window.lastImage,
              std::vector<std::uint8_t>(expected.pixels,
                                        expected.pixels + 4 * c.size.width * c.size.height));
    // The ladybug of the first case is still alive in the second, so the newest one has the last
    // index.
    NextTick(app.Ladybugs().size() - 1);
    EXPECT_EQ(ladybug.FrameName(), std::string("7_1") + (c.small ? "sml" : ""));
  }
  EXPECT_GE(platform.taskbarEntryRemovals, 1);
}

// Directions form a circle of 15: heading 15 turned by +1 gives 1, and heading 1 turned by -1
// gives 15. The pauses cover 1 and 1000 for short ones, 1000 and 5999 for long ones.
TEST_F(LadybugLife, ARunKeepsToItsHeadingOrOneDirectionEitherSide) {
  struct Case {
    int heading, turn, direction;
    bool longPause;
    int pause;
  };
  const Case cases[] = {{15, +1, 1, false, 1},
                        {1, -1, 15, true, 5999},
                        {8, 0, 8, false, 1000},
                        {15, -1, 14, true, 1000},
                        {1, +1, 2, false, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.heading << " turning " << c.turn);
    Ladybug& ladybug =
        Create({.heading = c.heading, .turn = c.turn, .longPause = c.longPause, .pause = c.pause});
    EXPECT_EQ(ladybug.Heading(), c.heading);
    EXPECT_EQ(ladybug.Direction(), c.direction);
    EXPECT_EQ(ladybug.Timer().Interval(), c.pause);
    EXPECT_TRUE(ladybug.Timer().Enabled());
    app.CloseAllLadybugs();
  }
}

// The first tick comes at 500 and the other eight follow at the base interval, which leaves one
// step of ten. The tenth tick takes that step and draws the next run at once. No Random(15) is
// among its draws, so heading 3 stays, and the turn of +1 makes the direction 4.
TEST_F(LadybugLife, ARunThatEndsStartsTheNextWithTheSameHeadingAfterItsPause) {
  Ladybug& ladybug = Create({.heading = 3, .steps = 10, .pause = 500});
  const fake::FakeTimer& timer = TimerOf(0);
  EXPECT_EQ(timer.DueAt(), 500);
  for (int tick = 0; tick < 9; ++tick) NextTick();
  EXPECT_EQ(ladybug.StepsLeft(), 1);
  EXPECT_EQ(platform.clock.Now(), 500 + 8 * ladybug.BaseInterval());
  const std::size_t before = random.log.size();
  fake::QueueRun(random, 0, 50, +1, 700);
  NextTick();
  EXPECT_EQ(LogSince(before),
            (std::vector<std::string>{"Random(100)", "Random(3)", "Random(10)", "Random(1000)"}));
  EXPECT_EQ(ladybug.Heading(), 3);
  EXPECT_EQ(ladybug.Direction(), 4);
  EXPECT_EQ(ladybug.StepsLeft(), 50);
  EXPECT_EQ(timer.DueAt(), platform.clock.Now() + 700);
  NextTick();
  EXPECT_EQ(ladybug.FrameName(), "4_1");  // frame 11 of the walk: the count runs on
  EXPECT_EQ(ladybug.StepsLeft(), 49);
  EXPECT_EQ(timer.Interval(), ladybug.BaseInterval());
}

// A tick draws the ladybug where it stands and then moves it, so five ticks show the start and
// four steps. 322.5 goes down to 322 while 327.5 goes up to 328, both even. The first tick redraws
// at 320, 240 and adds no move to the one made at creation.
TEST_F(LadybugLife, RoundsTheWindowPositionHalfToEven) {
  Create({.heading = 15, .steps = 50, .turn = 0});  // +2.5, -0.25 per step
  const fake::FakeWindowRecord& window = WindowOf(*app.Ladybugs()[0]);
  for (int tick = 0; tick < 5; ++tick) NextTick();
  // x 320, 322.5, 325, 327.5, 330 and y 240, 239.75, 239.5, 239.25, 239
  EXPECT_EQ(window.moves,
            (std::vector<ScreenPoint>{{320, 240}, {322, 240}, {325, 240}, {328, 239}, {330, 239}}));
  EXPECT_EQ(window.presented.back().at, (ScreenPoint{330, 239}));
}

// The run of 60 steps outlasts the 50 ticks, and x ends at 420, well inside the work area, so no
// turn or new run disturbs the sum.
TEST_F(LadybugLife, ASmallLadybugGoingInDirectionOneMovesExactlyTwoPixelsAcross) {
  Ladybug& ladybug = Create({.small = true, .heading = 1, .steps = 60, .turn = 0});
  for (int tick = 1; tick <= 50; ++tick) {
    NextTick();
    ASSERT_EQ(ladybug.PosX(), 320.0 + 2.0 * tick);
  }
}

// The step leads to 102.2, 101. With 40 pixels added that is 142.2 against a width of 141 and 141
// against a height of 140, so both axes are pulled back by 3 in the same tick. Such a turning tick
// presents no picture, and its first draw is a new heading.
TEST_F(LadybugLife, ACornerCrossedOnBothAxesIsLeftOnBothInOneTick) {
  platform.screen = {200, 200};
  platform.workArea = {141, 140};
  Ladybug& ladybug = Create({.heading = 1, .turn = 0});  // +2.2, +1.0 from 100, 100
  const std::size_t before = random.log.size();
  NextTick();
  EXPECT_DOUBLE_EQ(ladybug.PosX(), 102.2 - 3);
  EXPECT_EQ(ladybug.PosY(), 101.0 - 3);
  EXPECT_EQ(WindowOf(ladybug).presented.size(), 1u);
  EXPECT_EQ(LogSince(before).at(0), "Random(15)");
}

// The ladybug starts 120 pixels too far right and 40 too far down. At 3 pixels a tick the nudges
// alone need 40 ticks across, while the random steps lengthen or shorten that. As long as it is
// outside, every tick turns it and none presents a picture.
TEST_F(LadybugLife, AWorkAreaTooSmallForTheCentreDrawsTheLadybugInThreePixelsATick) {
  platform.screen = {1000, 800};
  platform.workArea = {420, 400};  // the centre, 500 x 400, lies outside
  Ladybug& ladybug = Create({});
  const fake::FakeWindowRecord& window = WindowOf(ladybug);
  int turns = 0;
  const auto outsideX = [&] { return ladybug.PosX() + 40 > 420; };
  const auto outsideY = [&] { return ladybug.PosY() + 40 > 400; };
  while (outsideX() || outsideY()) {
    const double x = ladybug.PosX();
    const double y = ladybug.PosY();
    const bool wasOutsideX = outsideX();
    const bool wasOutsideY = outsideY();
    const std::size_t before = random.log.size();
    NextTick();
    ++turns;
    // A step of at most 2.5 pixels cannot undo a nudge of 3.
    if (wasOutsideX) {
      EXPECT_LT(ladybug.PosX(), x);
    }
    if (wasOutsideY) {
      EXPECT_LT(ladybug.PosY(), y);
    }
    if (outsideX() || outsideY()) {
      ASSERT_EQ(window.presented.size(), 1u);
      ASSERT_EQ(LogSince(before).at(0), "Random(15)");
    }
    // Ends the loop with a failure if the ladybug never gets inside.
    ASSERT_LT(turns, 500);
  }
  EXPECT_GT(turns, 40);
  while (window.presented.size() == 1) NextTick();
  EXPECT_LE(window.presented.back().at.x + 40, 420 + 3);
}

// The pointer comes at 300 ms but the pause still runs to 800, so at 799 the count is untouched.
// The tick at 800 is the first of the 200 standing ones, and the rest follow every 30 ms without a
// move or a picture. Only the tick after them takes a step.
TEST_F(LadybugLife, HoveringWhileWaitingStandsTwoHundredTicksAfterThePause) {
  Ladybug& ladybug = Create({.slow = true, .heading = 5, .steps = 30, .turn = 0, .pause = 800});
  const fake::FakeWindowRecord& window = WindowOf(ladybug);
  platform.Advance(300);
  ladybug.PointerMovedOver();
  platform.Advance(499);
  EXPECT_EQ(ladybug.HoverPause(), 200);
  platform.Advance(1);
  EXPECT_EQ(ladybug.HoverPause(), 199);
  platform.Advance(199 * 30);
  EXPECT_EQ(ladybug.HoverPause(), 0);
  EXPECT_EQ(window.presented.size(), 1u);
  EXPECT_EQ(window.moves.size(), 1u);
  platform.Advance(30);
  EXPECT_EQ(ladybug.StepsLeft(), 29);
  EXPECT_EQ(ladybug.FrameName(), "5_1");
  EXPECT_EQ(window.presented.size(), 2u);
}

TEST_F(LadybugLife, WindowFailuresAreReportedInPlainBoxesAndTheWalkGoesOn) {
  struct Case {
    std::optional<std::string> perPixelAlphaError;
    bool presentFails;
    std::vector<std::string> boxesPerRedraw;
  };
  const Case cases[] = {
      {"Access is denied.", false, {"Access is denied."}},
      {std::nullopt, true, {"No!!!!!"}},
      {"Invalid window handle.", true, {"Invalid window handle.", "No!!!!!"}},
  };
  for (const Case& c : cases) {
    platform.messageBoxes.clear();
    // Set before creation, because the first picture is already drawn there and has to fail too.
    // The hook refers to the current case, so each pass replaces it before creating its ladybug.
    platform.onWindowCreated = [&](fake::FakeWindowRecord& window) {
      window.perPixelAlphaError = c.perPixelAlphaError;
      window.presentFails = c.presentFails;
    };
    Ladybug& ladybug = Create({.steps = 50, .pause = 1});
    for (int tick = 0; tick < 3; ++tick) NextTick(app.Ladybugs().size() - 1);
    EXPECT_EQ(WindowOf(ladybug).presented.size(), 4u);
    // One redraw at creation and three ticks make four, each with its own boxes. When both
    // failures occur, the alpha error comes first.
    ASSERT_EQ(platform.messageBoxes.size(), 4 * c.boxesPerRedraw.size());
    for (std::size_t i = 0; i < platform.messageBoxes.size(); ++i) {
      const fake::RecordedMessageBox& box = platform.messageBoxes[i];
      EXPECT_EQ(box.title, "Skimbrel");
      EXPECT_EQ(box.text, c.boxesPerRedraw[i % c.boxesPerRedraw.size()]);
      EXPECT_EQ(box.kind, MessageBoxKind::Plain);
    }
    app.CloseAllLadybugs();
  }
}

// The throw is set after creation, so only ticks meet it. Each failing tick shows one error box,
// with a full stop added to the message, and the timer keeps running. Once the throw is cleared,
// the next tick adds no box.
TEST_F(LadybugLife, AnErrorInATickIsShownAndTheNextTickTriesAgain) {
  Ladybug& ladybug = Create({.steps = 50, .pause = 1});
  WindowOf(ladybug).presentThrows = "Device lost";
  NextTick();
  NextTick();
  ASSERT_EQ(platform.messageBoxes.size(), 2u);
  EXPECT_EQ(platform.messageBoxes[0].title, "Skimbrel");
  EXPECT_EQ(platform.messageBoxes[0].text, "Device lost.");
  EXPECT_EQ(platform.messageBoxes[0].kind, MessageBoxKind::Error);
  EXPECT_TRUE(TimerOf(0).Running());
  WindowOf(ladybug).presentThrows.reset();
  NextTick();
  EXPECT_EQ(platform.messageBoxes.size(), 2u);
}

// One picture at creation and ten from the ticks make 11. The show count stays at 1, so drawing
// does not bring the hidden window back.
TEST_F(LadybugLife, ADoubleClickHidesTheLadybugWhichWalksOnUnseen) {
  Ladybug& ladybug = Create({.steps = 100});
  ladybug.DoubleClicked();
  const fake::FakeWindowRecord& window = WindowOf(ladybug);
  EXPECT_FALSE(window.visible);
  for (int tick = 0; tick < 10; ++tick) NextTick();
  EXPECT_EQ(window.presented.size(), 11u);
  EXPECT_EQ(window.showCount, 1);
  EXPECT_FALSE(window.destroyed);
}

}  // namespace
}  // namespace dotwander
