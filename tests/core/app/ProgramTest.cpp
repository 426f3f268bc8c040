// The whole program on the fake platform: each start mode from its arguments
// to its exit code, and how errors before and inside the loop end it.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/ApplicationErrorText.h"
#include "app/Program.h"
#include "fake/FakePlatform.h"
#include "fake/ScriptedRandom.h"

namespace dotwander {
namespace {

using fake::FakePlatform;
using fake::StoredType;

TEST(Program, ApplicationErrorText) {
  // The address is padded with zeros to eight hexadecimal digits: 0x1A2B3 becomes 0001A2B3.
  EXPECT_EQ(ApplicationErrorText("ERegistryException", "Dotwander.scr", 0x1A2B3,
                                 "Invalid data type for 'Flies'"),
            "Exception ERegistryException in module Dotwander.scr at 0001A2B3.\r\n"
            "Invalid data type for 'Flies'.\r\n");
  // Eight digits are a minimum, so a nine-digit address is printed whole. The message already ends
  // in a full stop and gets no second one.
  EXPECT_EQ(ApplicationErrorText("E", "m", 0xABCDEF012, "Done."),
            "Exception E in module m at ABCDEF012.\r\nDone.\r\n");
  // An empty message still gets its full stop here, whereas HandlerErrorText leaves an empty text
  // empty.
  EXPECT_EQ(ApplicationErrorText("E", "m", 0, ""), "Exception E in module m at 00000000.\r\n.\r\n");
}

TEST(Program, ArgumentsAnsweredWithoutStarting) {
  struct Case {
    const char* argument;
    int exitCode;
    std::string out, err;
  };
  // Help and version go to standard output with exit code 0; an argument that is not understood
  // puts the usage text on standard error with exit code 2.
  const Case cases[] = {
      {"--help", 0, UsageText(), ""}, {"--version", 0, "Dotwander 1.0.0\n", ""},
      {"/x", 2, "", UsageText()},     {"/p:1234", 2, "", UsageText()},
      {"s", 2, "", UsageText()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    FakePlatform platform;
    platform.firstArgument = c.argument;
    EXPECT_EQ(RunProgram(platform), c.exitCode);
    EXPECT_EQ(platform.standardOutput, c.out);
    EXPECT_EQ(platform.standardError, c.err);
    // These answers come before the settings store is opened, so asking for help cannot fail on a
    // broken store.
    EXPECT_EQ(platform.settings.opens, 0);
    EXPECT_EQ(platform.dialog, nullptr);
    EXPECT_EQ(platform.loopRuns, 0);
  }
}

TEST(Program, NoArgumentOrPreviewSavesAndEndsAtOnceShowingNothing) {
  // All three arguments choose StartMode::Close.
  for (const char* argument : {"", "/p", "P"}) {
    SCOPED_TRACE(argument);
    FakePlatform platform;
    platform.firstArgument = argument;
    EXPECT_EQ(RunProgram(platform), 0);
    EXPECT_EQ(platform.title, "Skimbrel");
    EXPECT_EQ(platform.settings.commits, 1);
    EXPECT_EQ(platform.loopRuns, 1);
    EXPECT_FALSE(platform.loopTimedOut);
    // The loop is entered once but the clock has not moved: the end was requested before the loop
    // had to wait for a timer.
    EXPECT_EQ(platform.clock.Now(), 0);
    EXPECT_TRUE(platform.windows.empty());
    EXPECT_TRUE(platform.messageBoxes.empty());
  }
}

TEST(Program, RunModeEndsOnInputAndDestroysTheLadybugsNewestFirst) {
  FakePlatform platform;
  platform.firstArgument = "/s";
  // Three ladybugs, stored as a four-byte integer.
  platform.settings.Plant({"Flies", StoredType::Integer, 3, 4});
  platform.loopHook = [&] {
    // The watch looks every 500 ms. The key is pressed after the look at 1000 has passed, so the
    // next look, at 1500, is the one that finds it.
    if (platform.clock.Now() == 1000) platform.keysPressed = {'A'};
  };
  EXPECT_EQ(RunProgram(platform), 0);
  EXPECT_FALSE(platform.loopTimedOut);
  EXPECT_EQ(platform.clock.Now(), 1500);  // the watch's third look
  ASSERT_EQ(platform.windows.size(), 3u);
  EXPECT_EQ(platform.destroyedWindows,
            (std::vector<std::string>{platform.windows[2].name, platform.windows[1].name,
                                      platform.windows[0].name}));
  EXPECT_EQ(platform.dialog, nullptr);
  EXPECT_EQ(platform.settings.commits, 1);
}

TEST(Program, ConfigureModeEndsWithOk) {
  FakePlatform platform;
  platform.firstArgument = "/c:4711";
  platform.loopHook = [&] {
    // A failed ASSERT leaves only this lambda, not the test.
    ASSERT_NE(platform.dialog, nullptr);
    EXPECT_TRUE(platform.dialog->visible);
    platform.dialog->events.Ok();
  };
  EXPECT_EQ(RunProgram(platform), 0);
  EXPECT_TRUE(platform.windows.empty());
  EXPECT_EQ(platform.settings.commits, 1);
}

TEST(Program, ExitEndsWith255AfterSaving) {
  FakePlatform platform;
  platform.firstArgument = "/c";
  // The fake ends the process by throwing, so the exception has to travel out through RunProgram
  // to the catch below.
  platform.loopHook = [&] { platform.dialog->events.Exit(); };
  try {
    RunProgram(platform);
    ADD_FAILURE() << "no exit";
  } catch (const fake::FakeExitAtOnce& ended) {
    EXPECT_EQ(ended.code, 255);
  }
  EXPECT_EQ(platform.settings.commits, 1);
}

// Before the loop, an error ends the program with the "Application Error"
// box (and the same text on standard error) and exit code 1.
TEST(Program, AnErrorBeforeTheLoopIsAnApplicationError) {
  struct Case {
    const char* what;
    const char* argument;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*breakStore)(fake::FakeSettingsData&);
    const char* className;
    const char* message;
  };
  // The first two cases fail while the settings are read: one value has the wrong type, the other
  // is an integer of eight bytes instead of four. The third fails while they are written, because
  // without an argument the program saves before it enters the loop; OnTop is the value that
  // fails.
  const Case cases[] = {
      {"Flies of the wrong type", "/s",
       [](fake::FakeSettingsData& s) {
         s.Plant({"Flies", StoredType::String, 0, 2});
       },
       "ERegistryException", "Invalid data type for 'Flies'"},
      {"Flies too long", "/c",
       [](fake::FakeSettingsData& s) {
         s.Plant({"Flies", StoredType::Integer, 3, 8});
       },
       "ERegistryException", "Failed to get data for 'Flies'"},
      {"unwritable store, no argument", "", [](fake::FakeSettingsData& s) { s.writesFail = true; },
       "ERegistryException", "Failed to set data for 'OnTop'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform;
    platform.firstArgument = c.argument;
    platform.moduleFileName = "Dotwander.scr";
    c.breakStore(platform.settings);
    EXPECT_EQ(RunProgram(platform), 1);
    EXPECT_EQ(platform.loopRuns, 0);
    EXPECT_TRUE(platform.windows.empty());
    ASSERT_EQ(platform.messageBoxes.size(), 1u);
    const auto& box = platform.messageBoxes[0];
    EXPECT_EQ(box.title, "Application Error");
    EXPECT_EQ(box.kind, MessageBoxKind::Error);
    // The address differs from build to build, so the pattern accepts 8 to 16 upper-case
    // hexadecimal digits. The full stops are escaped to match only themselves.
    const std::string pattern = std::string("Exception ") + c.className +
                                " in module Dotwander\\.scr at [0-9A-F]{8,16}\\.\r\n" + c.message +
                                "\\.\r\n";
    EXPECT_TRUE(std::regex_match(box.text, std::regex(pattern))) << box.text;
    // The box text has CR LF line ends; standard error gets the same text without the carriage
    // returns.
    EXPECT_EQ(platform.standardError.find('\r'), std::string::npos);
    EXPECT_NE(platform.standardError.find(c.message), std::string::npos);
  }
}

TEST(Program, AFailedSaveInRunModeIsShownOnceAndEndsWithExitCode1) {
  FakePlatform platform;
  platform.firstArgument = "/s";
  platform.settings.Plant({"Flies", StoredType::Integer, 2, 4});
  // The store breaks only once the loop is running, so loading succeeds and the error comes from
  // the save that the pointer movement sets off.
  platform.loopHook = [&] {
    platform.settings.writesFail = true;
    platform.cursor = {100, 100};
  };
  EXPECT_EQ(RunProgram(platform), 1);
  EXPECT_FALSE(platform.loopTimedOut);
  ASSERT_EQ(platform.messageBoxes.size(), 1u);
  // Inside the loop the box carries the application's title, not "Application Error". The message
  // ends in a quote, so no full stop is added.
  EXPECT_EQ(platform.messageBoxes[0].title, "Skimbrel");
  EXPECT_EQ(platform.messageBoxes[0].text, "Failed to set data for 'OnTop'");
  // The failed save does not keep the ladybugs from being destroyed at the end.
  EXPECT_EQ(platform.destroyedWindows.size(), 2u);
}

}  // namespace
}  // namespace dotwander
