// The application's components: ladybug names, closing and re-layering all
// ladybugs, the end of the process, and the handler-error box.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Error.h"
#include "app/Application.h"
#include "fake/FakePlatform.h"
#include "fake/LadybugScript.h"
#include "ladybug/Ladybug.h"

namespace dotwander {
namespace {

using fake::LadybugScript;

// Stands for the settings dialog, which the shell hands to the application.
class RecordedComponent final : public Component {
 public:
  // Keeps a reference, not a copy, so the log must outlive the component.
  explicit RecordedComponent(std::vector<std::string>& log) : log_(log) {}
  ~RecordedComponent() override { log_.push_back("frmMain"); }

 private:
  std::vector<std::string>& log_;
};

// Members are built in order and destroyed in reverse: the application is made from the platform
// and the random source, and goes before both.
class ApplicationTest : public testing::Test {
 protected:
  // The random values are queued first because CreateLadybug draws them while it runs.
  Ladybug& Create(int nameNumber) {
    fake::QueueCreation(random, {.nameNumber = nameNumber, .steps = 100});
    return app.CreateLadybug();
  }
  std::string Stem() const { return "frmPngFly" + std::to_string(platform.tickBase); }

  fake::FakePlatform platform;
  fake::ScriptedRandom random;
  std::vector<std::string> destroyed;  // outlives the application
  Application app{platform, random};
};

TEST_F(ApplicationTest, NamesALadybugByTheUnsignedTickCountAndANumber) {
  // The tick count is above INT_MAX (2147483647); printed as a signed 32-bit number it would read
  // -294967296 and put a minus sign in the name.
  platform.tickBase = 4'000'000'000u;
  EXPECT_EQ(Create(9998).Name(), "frmPngFly40000000009998");
  EXPECT_EQ(platform.title, "Skimbrel");
}

TEST_F(ApplicationTest, ANameTakenInAnyCaseIsDrawnAgain) {
  // Equals Stem() + "7" except for case, so a case-sensitive comparison would let 7 through.
  app.AddComponent("FRMPNGFLY" + std::to_string(platform.tickBase) + "7");
  Create(42);
  // Big; 42 and 7 taken (the first ladybug's, the component's), then 3.
  random.Queue({1, 42, 7, 3});
  random.Queue({0, 0, 0, 0, 1, 1, 0});
  Ladybug& second = app.CreateLadybug();
  EXPECT_EQ(second.Name(), Stem() + "3");
  // One draw for the first ladybug (42) and three for the second: 42, 7 and 3.
  EXPECT_EQ(std::count(random.log.begin(), random.log.end(), "Random(9999)"), 4);
  EXPECT_TRUE(platform.messageBoxes.empty());
}

TEST_F(ApplicationTest, WhenEveryNumberOfTheMillisecondIsTakenTheCreationFails) {
  // Random(9999) yields 0 to 9998, so these 9999 components use up every number a name can get at
  // this tick count.
  for (int number = 0; number < 9999; ++number) {
    app.AddComponent(Stem() + std::to_string(number));
  }
  random.Queue({1});
  try {
    app.CreateLadybug();
    FAIL() << "created";
  } catch (const ComponentError& error) {
    EXPECT_EQ(std::string(error.what()), "A component named " + Stem() + "9998 already exists");
  }
  // The name clash is found before a window is made, so there is none to undo.
  EXPECT_TRUE(platform.windows.empty());
  EXPECT_EQ(app.ComponentNames().size(), 9999u);
}

TEST_F(ApplicationTest, ACreationThatFailsLeavesNothingBehind) {
  app.AddComponent("frmMain");
  // The window already exists when presenting it throws, so the creation has to take back the
  // window, the timer and the name.
  platform.onWindowCreated = [](fake::FakeWindowRecord& window) {
    window.presentThrows = "Out of system resources";
  };
  EXPECT_THROW(Create(1), std::runtime_error);
  EXPECT_EQ(app.ComponentNames(), std::vector<std::string>{"frmMain"});
  EXPECT_TRUE(platform.windows.at(0).destroyed);
  EXPECT_TRUE(platform.clock.Timers().empty());
}

TEST_F(ApplicationTest, CloseAllLadybugsDestroysEveryLadybugNewestFirstAndNothingElse) {
  // With no ladybugs yet, the call has nothing to do and must not fail.
  app.CloseAllLadybugs();
  app.AddComponent("frmMain", std::make_unique<RecordedComponent>(destroyed));
  // Copies the name, as the ladybug itself is gone by the time the names are compared.
  const std::string first = Create(1).Name();
  Ladybug& hidden = Create(2);
  hidden.DoubleClicked();
  const std::string second = hidden.Name();
  const std::string third = Create(3).Name();

  app.CloseAllLadybugs();
  EXPECT_EQ(platform.destroyedWindows, (std::vector<std::string>{third, second, first}));
  EXPECT_EQ(app.ComponentNames(), std::vector<std::string>{"frmMain"});
  EXPECT_TRUE(platform.clock.Timers().empty());
  // The recorded component logs from its destructor, so an empty log shows that it is still alive.
  EXPECT_TRUE(destroyed.empty());
  platform.Advance(10'000);  // nothing left to tick
}

TEST_F(ApplicationTest, SetLadybugsOnTopReachesHiddenLadybugsToo) {
  app.AddComponent("frmMain");
  Create(1);
  Create(2).DoubleClicked();
  // Going both ways makes sure that at least one pass has to change each window, whatever state it
  // started in.
  for (bool onTop : {true, false}) {
    app.SetLadybugsOnTop(onTop);
    for (const fake::FakeWindowRecord& window : platform.windows) {
      EXPECT_EQ(window.topmost, onTop) << window.name;
    }
  }
  EXPECT_EQ(app.Ladybugs().size(), 2u);
}

TEST_F(ApplicationTest, TheEndDestroysEveryComponentNewestFirst) {
  {
    Application ending(platform, random);
    ending.AddComponent("frmMain", std::make_unique<RecordedComponent>(destroyed));
    fake::QueueCreation(random, {.nameNumber = 1});
    const std::string first = ending.CreateLadybug().Name();
    fake::QueueCreation(random, {.nameNumber = 2});
    const std::string second = ending.CreateLadybug().Name();
    ending.DestroyComponents();
    // Checked inside the block, so the order comes from DestroyComponents and not from the
    // destructor of the application.
    EXPECT_EQ(platform.destroyedWindows, (std::vector<std::string>{second, first}));
  }
  // One entry after the block has ended: the destructor that follows DestroyComponents does not
  // destroy the component again.
  EXPECT_EQ(destroyed, std::vector<std::string>{"frmMain"});
}

TEST(HandlerErrorText, AddsAFullStopAfterACharacterThatSortsAfterIt) {
  struct Case {
    const char* message;
    const char* text;
  };
  // The last character decides. The quote (0x27), the closing bracket (0x29) and the exclamation
  // mark (0x21) sort before the full stop (0x2E) and get none; "2" (0x32) and letters sort after
  // it. The last text ends in byte 0xA4, which has to count as 164: as a signed char it would be
  // negative and get no stop. An empty text stays empty.
  const Case cases[] = {
      {"Invalid data type for 'Flies'", "Invalid data type for 'Flies'"},
      {"Out of system resources", "Out of system resources."},
      {"Error 42", "Error 42."},
      {"No!!!!!", "No!!!!!"},
      {"Done.", "Done."},
      {"(none)", "(none)"},
      {"a/b", "a/b."},
      {"", ""},
      {"Fehler \xc3\xa4", "Fehler \xc3\xa4."},
  };
  for (const Case& c : cases) EXPECT_EQ(HandlerErrorText(c.message), c.text) << c.message;
}

}  // namespace
}  // namespace dotwander
