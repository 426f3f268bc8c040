// Real ladybugs walking on the fake platform for minutes of virtual time,
// with every tick checked against the rules of the motion model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "app/Application.h"
#include "fake/FakePlatform.h"
#include "fake/LadybugScript.h"
#include "ladybug/Ladybug.h"
#include "ladybug/StepTable.h"
#include "render/SpriteSet.h"

namespace dotwander {
namespace {

// Walks four ladybugs through two minutes of virtual time and works out independently what each
// tick should have done. A checker remembers the state, the clock advances to the next event, and
// the checker compares the new state with its own sum. This order matters, and no advance may hold
// more than one tick of the same ladybug, since the expectation starts from a single remembered
// state.
struct Before {
  double x, y;
  int heading, direction, steps, frameNo, hover;
  std::size_t presents, moves;
  int ticks;
};

// Under the default rounding mode nearbyint takes halves to the even number, so 322.5 becomes 322
// and 327.5 becomes 328.
ScreenPoint Rounded(double x, double y) {
  return {static_cast<std::int32_t>(std::nearbyint(x)),
          static_cast<std::int32_t>(std::nearbyint(y))};
}

// Adding 15 keeps the remainder from going negative. Direction 1 with heading 15 gives 1, and
// direction 15 with heading 1 gives 14, so both count as neighbours across the wrap.
bool WithinOneOf(int direction, int heading) {
  const int apart = (direction - heading + 15) % 15;
  return apart == 0 || apart == 1 || apart == 14;
}

// Keeps references only, so the platform, ladybug, timer and window must outlive it.
class WalkChecker {
 public:
  WalkChecker(fake::FakePlatform& platform, Ladybug& ladybug, const fake::FakeTimer& timer)
      : platform_(platform),
        fly_(ladybug),
        timer_(timer),
        window_(*platform.FindWindow(ladybug.Name())) {}

  void Remember() {
    before_ = {fly_.PosX(),          fly_.PosY(),    fly_.Heading(),    fly_.Direction(),
               fly_.StepsLeft(),     fly_.FrameNo(), fly_.HoverPause(), window_.presented.size(),
               window_.moves.size(), timer_.Ticks()};
  }

  // Does nothing if this timer did not tick, which is common as another ladybug's tick may have
  // ended the advance. A failed ASSERT leaves only this function, so the caller checks for
  // failures itself.
  void CheckTick() {
    if (timer_.Ticks() == before_.ticks) return;
    ASSERT_EQ(timer_.Ticks(), before_.ticks + 1);
    ++ticks_;
    const Before& b = before_;
    // A standing tick only counts down: position, frame, steps and window stay as they were.
    if (b.hover > 0) {
      ++standing_;
      EXPECT_EQ(fly_.HoverPause(), b.hover - 1);
      EXPECT_EQ(fly_.PosX(), b.x);
      EXPECT_EQ(fly_.PosY(), b.y);
      EXPECT_EQ(fly_.FrameNo(), b.frameNo);
      EXPECT_EQ(fly_.StepsLeft(), b.steps);
      EXPECT_EQ(window_.presented.size(), b.presents);
      EXPECT_EQ(window_.moves.size(), b.moves);
      EXPECT_EQ(timer_.Interval(), fly_.BaseInterval());
      return;
    }
    const bool small = fly_.SizeSuffix() == "sml";
    EXPECT_EQ(fly_.FrameName(), FrameNameOf(b.direction, b.frameNo, fly_.SizeSuffix()));
    EXPECT_NO_THROW(FindSprite(fly_.FrameName()));
    // Frames run from 1 to 10: after 9 comes 10, and after 10 comes 1.
    EXPECT_EQ(fly_.FrameNo(), b.frameNo % 10 + 1);
    // The window shows the place before the step. This holds on turning ticks too, although they
    // present no new picture.
    EXPECT_EQ(window_.position, Rounded(b.x, b.y));

    const StepVector& step = StepTable[static_cast<std::size_t>(b.direction - 1)].*
                             (small ? &StepTableRow::small : &StepTableRow::big);
    double x = AddExtended(b.x, step.dx);
    double y = AddExtended(b.y, step.dy);
    const PixelSize area = platform_.workArea;
    // The ladybug may go 5 pixels past the left and top edges but none past the others. The 40
    // applies to small ones too, so in a width of 600 x may reach 560.
    const bool inside = x >= -5 && y >= -5 && x + 40 <= area.width && y + 40 <= area.height;
    if (inside) {
      ++walking_;
      ASSERT_EQ(window_.presented.size(), b.presents + 1);
      const fake::PresentedFrame& frame = window_.presented.back();
      EXPECT_EQ(frame.size, small ? (PixelSize{35, 35}) : (PixelSize{40, 40}));
      EXPECT_EQ(frame.at, Rounded(b.x, b.y));
      EXPECT_EQ(fly_.Heading(), b.heading);
      // The last step of a run and the draws for the next one share a tick, and the heading is
      // kept.
      if (b.steps > 1) {
        EXPECT_EQ(fly_.StepsLeft(), b.steps - 1);
        EXPECT_EQ(fly_.Direction(), b.direction);
        EXPECT_EQ(timer_.Interval(), fly_.BaseInterval());
      } else {
        ++runs_;
        CheckNewRun();
      }
    } else {
      ++turns_;
      EXPECT_EQ(window_.presented.size(), b.presents);
      // Each axis is handled by itself, so a corner gets both nudges. They apply after the step,
      // which is kept.
      if (x < -5) x += 3;
      if (y < -5) y += 3;
      if (x + 40 > area.width) x -= 3;
      if (y + 40 > area.height) y -= 3;
      EXPECT_GE(fly_.Heading(), 1);
      EXPECT_LE(fly_.Heading(), 15);
      CheckNewRun();
    }
    EXPECT_EQ(fly_.PosX(), x);
    EXPECT_EQ(fly_.PosY(), y);
  }

  void CheckNewRun() {
    EXPECT_GE(fly_.StepsLeft(), 10);
    EXPECT_LE(fly_.StepsLeft(), 109);
    EXPECT_TRUE(WithinOneOf(fly_.Direction(), fly_.Heading()))
        << fly_.Direction() << " from heading " << fly_.Heading();
    EXPECT_TRUE(timer_.Running());
    EXPECT_GE(timer_.Interval(), 1);
    EXPECT_LE(timer_.Interval(), 5999);
  }

  // Counts of each kind of tick, read at the end to show that every branch was really checked.
  int ticks_ = 0, walking_ = 0, standing_ = 0, runs_ = 0, turns_ = 0;

 private:
  fake::FakePlatform& platform_;
  Ladybug& fly_;
  const fake::FakeTimer& timer_;
  const fake::FakeWindowRecord& window_;
  Before before_{};
};

TEST(MotionWalk, SeveralLadybugsKeepEveryRuleForMinutes) {
  fake::FakePlatform platform;
  platform.screen = {640, 480};
  platform.workArea = {600, 400};
  fake::ScriptedRandom random(7);
  Application app(platform, random);
  // All four scripts are queued before the first creation, so their order here decides which
  // ladybug gets which.
  fake::QueueCreation(random, {.small = true, .heading = 15, .turn = 1});
  fake::QueueCreation(random,
                      {.nameNumber = 1, .slow = true, .shade = 1, .heading = 1, .turn = -1});
  fake::QueueCreation(random, {.small = true, .nameNumber = 2, .slow = true, .shade = 2});
  fake::QueueCreation(random, {.nameNumber = 3, .heading = 8, .longPause = true, .pause = 5999});
  std::vector<Ladybug*> ladybugs;
  for (int i = 0; i < 4; ++i) ladybugs.push_back(&app.CreateLadybug());
  ASSERT_EQ(random.Queued(), 0u);
  ASSERT_EQ(platform.clock.Timers().size(), ladybugs.size());

  std::vector<WalkChecker> checkers;
  for (std::size_t i = 0; i < ladybugs.size(); ++i) {
    checkers.emplace_back(platform, *ladybugs[i], *platform.clock.Timers()[i]);
  }
  constexpr std::int64_t kEnd = 2 * 60'000;
  constexpr std::int64_t kHoverEvery = 7919;
  while (platform.clock.Now() < kEnd) {
    // Straight to the next tick or hover, whichever comes first.
    std::int64_t next = (platform.clock.Now() / kHoverEvery + 1) * kHoverEvery;
    for (const fake::FakeTimer* timer : platform.clock.Timers()) {
      if (timer->Running()) next = std::min(next, timer->DueAt());
    }
    for (WalkChecker& checker : checkers) checker.Remember();
    platform.Advance(next - platform.clock.Now());
    for (WalkChecker& checker : checkers) checker.CheckTick();
    // Stops at the first bad tick, before later ones bury it in follow-up failures.
    ASSERT_FALSE(HasFailure()) << "at " << platform.clock.Now() << " ms";
    // The pointer passes over one ladybug now and then, whatever it does.
    if (platform.clock.Now() % kHoverEvery == 0) {
      // Hover k goes to ladybug k modulo 4, so the one at 7919 ms goes to index 1. It comes after
      // the check, so the next snapshot already holds the new pause.
      ladybugs[static_cast<std::size_t>(platform.clock.Now() / kHoverEvery) % ladybugs.size()]
          ->PointerMovedOver();
    }
  }
  for (std::size_t i = 0; i < ladybugs.size(); ++i) {
    SCOPED_TRACE(i);
    const WalkChecker& c = checkers[i];
    EXPECT_GT(c.walking_, 1000);
    // More than one full hover of 200 ticks.
    EXPECT_GT(c.standing_, 200);
    EXPECT_GT(c.runs_, 10);
    EXPECT_GT(c.turns_, 3);
    EXPECT_EQ(platform.FindWindow(ladybugs[i]->Name())->movesToSamePosition, 0);
  }
  EXPECT_TRUE(platform.messageBoxes.empty());
}

}  // namespace
}  // namespace dotwander
