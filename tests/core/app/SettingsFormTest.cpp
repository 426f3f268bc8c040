// The settings form: run mode's ladybugs and input watch, and the dialog's
// commands, number box and closing in configure mode.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/SettingsForm.h"
#include "fake/FakePlatform.h"
#include "fake/ScriptedRandom.h"
#include "ladybug/Ladybug.h"

namespace dotwander {
namespace {

using fake::FakePlatform;

// The reference is taken before the pointer is moved away. Moving a unique_ptr leaves the form
// where it is, so the reference stays valid for as long as the application keeps the component.
SettingsForm& AddSettingsForm(Application& app) {
  auto owned = std::make_unique<SettingsForm>(app);
  SettingsForm& form = *owned;
  app.AddComponent(kSettingsFormName, std::move(owned));
  return form;
}

// The application with its main form, as the program has it before the
// settings are loaded.
struct Shell {
  // The members are initialised before this body runs, so the form already exists when the
  // argument and the ladybug count are set. Tests see them because LoadSettingsAndStart reads them
  // later.
  explicit Shell(const char* argument = "/s", int ladybugs = 1) {
    platform.firstArgument = argument;
    platform.settings.Plant({"Flies", fake::StoredType::Integer, ladybugs, 4});
  }
  // Needs no earlier call by the test: creating the form also creates the dialog.
  fake::FakeSettingsDialog& Dialog() { return *platform.dialog; }
  // The input-watch timer is the form's, created before any ladybug's timer.
  fake::FakeTimer& Watch() { return *platform.clock.Timers().front(); }
  // The platform keeps the record of a destroyed window and only marks it, so live windows have to
  // be picked out. The pointers lead to the platform's own records.
  std::vector<fake::FakeWindowRecord*> LiveWindows() {
    std::vector<fake::FakeWindowRecord*> live;
    for (auto& record : platform.windows) {
      if (!record.destroyed) live.push_back(&record);
    }
    return live;
  }

  // The order matters: the application is built from the platform and the random source, and the
  // form from the application. Destruction runs the other way round, so the application goes while
  // the other two still exist.
  FakePlatform platform;
  fake::ScriptedRandom random;
  Application app{platform, random};
  SettingsForm& form = AddSettingsForm(app);
};

TEST(SettingsForm, RunModeCreatesTheLadybugsWithTheOnTopSettingThenStartsTheWatch) {
  for (const bool onTop : {false, true}) {
    SCOPED_TRACE(onTop);
    Shell shell("/s", 3);
    shell.platform.settings.Plant({"OnTop", fake::StoredType::Integer, onTop ? 1 : 0, 4});
    shell.platform.cursor = {-1280, 40};
    int windowsWhileWatchOff = 0;
    shell.platform.onWindowCreated = [&](fake::FakeWindowRecord&) {
      // The start position is already set when the first window appears, so movement during the
      // creation counts.
      EXPECT_EQ(shell.form.StartCursorPos(), (ScreenPoint{-1280, 40}));
      // Counts the windows made while the timer is off; a total of three shows that the watch
      // started only after the last ladybug.
      if (!shell.Watch().Running()) ++windowsWhileWatchOff;
    };
    shell.form.LoadSettingsAndStart();
    EXPECT_EQ(windowsWhileWatchOff, 3);
    ASSERT_EQ(shell.LiveWindows().size(), 3u);
    for (const auto* window : shell.LiveWindows()) {
      EXPECT_TRUE(window->visible);
      EXPECT_EQ(window->topmost, onTop);
    }
    // Pending events are run once for each ladybug, which lets a close request through during a
    // long creation.
    EXPECT_EQ(shell.platform.pendingEventRuns, 3);
    EXPECT_TRUE(shell.Watch().Running());
    EXPECT_EQ(shell.Watch().Interval(), 500);
    EXPECT_FALSE(shell.Dialog().visible);
    EXPECT_FALSE(shell.platform.loopEndRequested);
  }
}

TEST(SettingsForm, TheWatchEndsRunModeOnWatchedKeysAndOnPointerMovement) {
  struct Case {
    const char* what;
    // A held key is seen at every look; a pressed one is reported once and then forgotten.
    std::set<int> keysDown, keysPressed;
    ScreenPoint movedBy;
    int closes;  // in five ticks: a tapped key counts once, held input on every tick
  };
  // The 5 px case moves both axes to the limit and still does not close, since each axis is judged
  // on its own and must exceed five.
  const Case cases[] = {
      {"Escape", {27}, {}, {}, 0},
      {"codes below 33", {1, 8, 9, 13, 16, 17, 18, 19, 20, 27, 32}, {}, {}, 0},
      {"A held", {65}, {}, {}, 5},
      {"A tapped", {}, {65}, {}, 1},
      {"left Shift", {160}, {}, {}, 5},
      {"right Alt tapped", {}, {165}, {}, 1},
      {"pointer 5 px", {}, {}, {5, -5}, 0},
      {"pointer 6 px right", {}, {}, {6, 0}, 5},
      {"pointer 6 px up", {}, {}, {0, -6}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shell shell;
    shell.platform.cursor = {-1280, 40};
    shell.form.LoadSettingsAndStart();
    shell.platform.keysDown = c.keysDown;
    shell.platform.keysPressed = c.keysPressed;
    // Moves the pointer only after the form has taken its start position, otherwise the distance
    // would be zero.
    shell.platform.cursor = {-1280 + c.movedBy.x, 40 + c.movedBy.y};
    // One millisecond short of the first look, so even held input has not been noticed yet.
    shell.platform.Advance(499);
    EXPECT_FALSE(shell.platform.loopEndRequested);
    shell.platform.Advance(1);
    EXPECT_EQ(shell.platform.loopEndRequested, c.closes > 0);
    // Four more looks, at 1000, 1500, 2000 and 2500 ms, make five in all.
    shell.platform.Advance(2000);
    // Requesting the end does not stop the watch: each look that finds input closes again and
    // saves again, so a held key gives five commits and a tapped one gives one.
    EXPECT_EQ(shell.platform.settings.commits, c.closes);
    // The platform hears once that the watch began and, if it ended, once
    // that it ended.
    const std::vector<bool> expectedCalls =
        c.closes > 0 ? std::vector<bool>{true, false} : std::vector<bool>{true};
    EXPECT_EQ(shell.platform.inputWatchCalls, expectedCalls);
  }
}

TEST(SettingsForm, UnidentifiedInputEndsRunModeAndTheWatchBeginsBeforeThePointerIsRead) {
  Shell shell("/s", 1);
  shell.platform.onWindowCreated = [&](fake::FakeWindowRecord&) {
    EXPECT_EQ(shell.platform.inputWatchCalls, std::vector<bool>{true});
  };
  shell.form.LoadSettingsAndStart();
  shell.platform.Advance(500);
  EXPECT_FALSE(shell.platform.loopEndRequested);
  // No watched key is down and the pointer has not moved, so only this flag can end run mode at
  // the next look.
  shell.platform.unidentifiedInput = true;
  shell.platform.Advance(500);
  EXPECT_TRUE(shell.platform.loopEndRequested);
  EXPECT_EQ(shell.platform.settings.commits, 1);
}

TEST(SettingsForm, ConfigureModeNeverWatchesInput) {
  Shell shell("/c");
  shell.form.LoadSettingsAndStart();
  // Closing must not report the end of a watch that never began.
  shell.form.Ok();
  EXPECT_TRUE(shell.platform.inputWatchCalls.empty());
}

TEST(SettingsForm, PointerMovedWhileTheLadybugsAreCreatedEndsRunModeAtTheFirstLook) {
  Shell shell("/s", 3);
  // Three windows move the pointer 9 px in all, beyond the limit of five. A start position taken
  // after the creation would hide this movement.
  shell.platform.onWindowCreated = [&](fake::FakeWindowRecord&) { shell.platform.cursor.x += 3; };
  shell.form.LoadSettingsAndStart();
  shell.platform.Advance(500);
  EXPECT_TRUE(shell.platform.loopEndRequested);
}

// A termination signal reaches the form while it still makes ladybugs; the
// ones left to make would only keep the end waiting.
TEST(SettingsForm, ACloseRequestWhileTheLadybugsAreCreatedStopsTheCreation) {
  Shell shell("/s", 50);
  shell.platform.onWindowCreated = [&](fake::FakeWindowRecord&) {
    // The request arrives during the second creation. That ladybug is finished, and the other 48
    // are not begun.
    if (shell.platform.windows.size() == 2) shell.platform.RequestProgramEnd();
  };
  shell.form.LoadSettingsAndStart();
  EXPECT_EQ(shell.platform.windows.size(), 2u);
  EXPECT_EQ(shell.platform.settings.commits, 1);
  EXPECT_TRUE(shell.platform.loopEndRequested);
}

TEST(SettingsForm, AddCommandsPutTheNewLadybugsOnTopWhateverTheCheckBoxSays) {
  Shell shell("/c");
  shell.form.LoadSettingsAndStart();
  // Unchecked on purpose: the add commands do not consult the box, which takes effect on OK.
  shell.Dialog().onTop = false;
  shell.form.AddLadybug();
  shell.form.AddLadybug();
  shell.form.AddFive();
  // Two single ladybugs and one group of five.
  ASSERT_EQ(shell.LiveWindows().size(), 7u);
  for (const auto* window : shell.LiveWindows()) EXPECT_EQ(window->topmost, true);
}

TEST(SettingsForm, CloseAllRemovesEveryLadybugIncludingHiddenOnesAndNothingElse) {
  Shell shell("/c");
  shell.form.LoadSettingsAndStart();
  shell.form.AddFive();
  shell.form.AddFive();
  // A double click hides the ladybug but keeps it alive, so CloseAll still has to find it.
  shell.platform.windows[3].events->DoubleClicked();
  ASSERT_FALSE(shell.platform.windows[3].visible);
  shell.form.CloseAll();
  EXPECT_TRUE(shell.LiveWindows().empty());
  // The ten records remain after their windows are destroyed, and no new window was made.
  EXPECT_EQ(shell.platform.windows.size(), 10u);
  EXPECT_EQ(shell.app.ComponentNames(), (std::vector<std::string>{"frmMain"}));
  EXPECT_TRUE(shell.Dialog().visible);
  shell.form.CloseAll();  // none left: nothing happens
  EXPECT_EQ(shell.app.ComponentNames().size(), 1u);
}

TEST(SettingsForm, OkWithOnTopUncheckedLowersEveryLadybugSavesAndEnds) {
  Shell shell("/c");
  shell.form.LoadSettingsAndStart();
  shell.form.AddFive();
  shell.Dialog().onTop = false;
  shell.form.Ok();
  for (const auto* window : shell.LiveWindows()) EXPECT_EQ(window->topmost, false);
  // OK stores the state of the check box as well as applying it to the ladybugs.
  EXPECT_EQ(shell.platform.settings.Find("OnTop")->integer, 0);
  EXPECT_TRUE(shell.platform.loopEndRequested);
  EXPECT_FALSE(shell.Dialog().visible);
}

TEST(SettingsForm, ExitSavesThenExitsWith255WithoutTheCloseQuery) {
  Shell shell("/c");
  shell.form.LoadSettingsAndStart();
  // The save reads the number from the box's text, so this ends up in Flies as 12.
  shell.Dialog().ladybugCountText = "12";
  try {
    shell.form.Exit();
    ADD_FAILURE() << "no exit";
  } catch (const fake::FakeExitAtOnce& ended) {
    EXPECT_EQ(ended.code, 255);
  }
  EXPECT_EQ(shell.platform.settings.commits, 1);
  EXPECT_EQ(shell.platform.settings.Find("Flies")->integer, 12);
  // Exit leaves at once after saving and does not go through the loop's end request.
  EXPECT_FALSE(shell.platform.loopEndRequested);
}

TEST(SettingsForm, AboutAndTheLinkOpenTheHomePage) {
  Shell shell("/c");
  // Works from the form's creation on, before any settings are loaded.
  shell.form.OpenHomePage();
  shell.form.OpenHomePage();
  ASSERT_EQ(shell.platform.openedUrls.size(), 2u);
  EXPECT_EQ(shell.platform.openedUrls[0], shell.platform.openedUrls[1]);
  EXPECT_TRUE(shell.platform.openedUrls[0].starts_with("http"));
}

TEST(SettingsForm, ShowingTheDialogFocusesItAndHidesTheStartupBox) {
  Shell shell("/c:4711");
  shell.form.LoadSettingsAndStart();
  EXPECT_TRUE(shell.Dialog().visible);
  EXPECT_TRUE(shell.platform.windows.empty());
  EXPECT_FALSE(shell.Watch().Running());
  // Puts the dialog back into a state that ShowSettings has to change; otherwise the checks below
  // would already hold.
  shell.Dialog().Hide();
  shell.Dialog().startupVisible = true;
  shell.form.ShowSettings();
  EXPECT_TRUE(shell.Dialog().visible);
  // Shown once by LoadSettingsAndStart and once by ShowSettings.
  EXPECT_EQ(shell.Dialog().shownCount, 2);
  EXPECT_EQ(shell.Dialog().focusCount, 2);
  EXPECT_FALSE(shell.Dialog().startupVisible);
}

TEST(SettingsForm, TheDialogIsPlacedAndHoldsTheDefaultsFromItsCreation) {
  Shell shell("/c");
  // LoadSettingsAndStart is not called, so the box shows the default 5 and not the 1 that Shell
  // put in the store.
  const fake::FakeSettingsDialog& dialog = shell.Dialog();
  EXPECT_EQ(dialog.placedAt, (ScreenPoint{593, 401}));
  EXPECT_TRUE(dialog.onTop);
  EXPECT_TRUE(dialog.startup);
  EXPECT_EQ(dialog.ladybugCountText, "5");
  EXPECT_EQ(dialog.shownCount, 0);
}

// The box's reports reach the core's rules (LadybugCountBoxTest), whose
// answers come back through the dialog.
TEST(SettingsForm, TheNumberBoxIsAnsweredThroughTheDialog) {
  Shell shell("/c");
  shell.form.LoadSettingsAndStart();
  fake::FakeSettingsDialog& dialog = shell.Dialog();
  // The result tells the dialog whether the key is taken; a refused key also beeps.
  EXPECT_TRUE(dialog.events.LadybugCountKeyTyped("7", "."));
  EXPECT_EQ(dialog.beeps, 0);
  EXPECT_FALSE(dialog.events.LadybugCountKeyTyped("x", "."));
  EXPECT_EQ(dialog.beeps, 1);

  dialog.ladybugCountText = "500";
  // A popup menu takes the focus only for a while, so the text stays as typed.
  dialog.events.LadybugCountLeft(NumberBoxFocusDestination::PopupMenu);
  EXPECT_EQ(dialog.ladybugCountText, "500");
  dialog.events.LadybugCountLeft(NumberBoxFocusDestination::AnotherControl);
  EXPECT_EQ(dialog.ladybugCountText, "99");
  // Steps from the clamped text: 99 - 1 = 98.
  dialog.events.LadybugCountStepped(-1);
  EXPECT_EQ(dialog.ladybugCountText, "98");
}

TEST(SettingsForm, EachCloseRequestSavesAgain) {
  Shell shell("/c");
  shell.form.LoadSettingsAndStart();
  shell.platform.RequestProgramEnd();
  shell.platform.RequestProgramEnd();
  // The first request does not block the second, unlike after a failed save, where later requests
  // add nothing.
  EXPECT_EQ(shell.platform.settings.commits, 2);
  EXPECT_EQ(shell.platform.loopEndRequests, 2);
}

// A save that fails inside a handler is shown once and ends the program
// with exit code 1, however the close was asked for.
TEST(SettingsForm, AFailedSaveInAHandlerIsShownOnceAndEndsTheProgram) {
  struct Case {
    const char* what;
    const char* argument;
    // Each case closes in its own way, but all must end in the same state.
    void (*close)(Shell&);
  };
  const Case cases[] = {
      {"input watch", "/s",
       [](Shell& s) {
         s.platform.keysDown = {65};
         s.platform.Advance(500);
       }},
      {"OK", "/c", [](Shell& s) { s.form.Ok(); }},
      {"close request", "/c", [](Shell& s) { s.platform.RequestProgramEnd(); }},
      {"Exit", "/c", [](Shell& s) { s.form.Exit(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shell shell(c.argument);
    shell.form.LoadSettingsAndStart();
    // Set after loading, so that the first failure is the save made on closing.
    shell.platform.settings.writesFail = true;
    // Exit must return here too: with the save failed it asks the loop to end instead of leaving
    // at once, and a FakeExitAtOnce would escape the test.
    c.close(shell);
    EXPECT_TRUE(shell.platform.loopEndRequested);
    EXPECT_EQ(shell.form.ExitCode(), 1);
    // Whatever comes next before the loop takes the request adds nothing.
    shell.platform.Advance(5000);
    // The 5000 ms just passed are ten watch intervals. With the key still down in the first case,
    // a running watch would have tried the save again and shown more boxes.
    shell.platform.RequestProgramEnd();
    shell.form.Exit();
    ASSERT_EQ(shell.platform.messageBoxes.size(), 1u);
    EXPECT_EQ(shell.platform.messageBoxes[0].title, "Skimbrel");
    EXPECT_EQ(shell.platform.messageBoxes[0].text, "Failed to set data for 'OnTop'");
    EXPECT_EQ(shell.platform.messageBoxes[0].kind, MessageBoxKind::Error);
    EXPECT_FALSE(shell.Watch().Running());
  }
}

}  // namespace
}  // namespace dotwander
