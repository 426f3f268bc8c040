// Loading and saving the settings: values written back normalised, the
// names they were stored under, and failed reads, opens and saves.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Error.h"
#include "app/Application.h"
#include "app/Program.h"
#include "app/SaverSettings.h"
#include "app/SettingsForm.h"
#include "fake/FakePlatform.h"
#include "fake/ScriptedRandom.h"

namespace dotwander {
namespace {

using fake::FakePlatform;
using fake::StoredType;
using fake::StoredValue;

// The tests plant values in the fake platform's store, run the whole program or just LoadSettings
// or SaveSettings, and then look at the store, the dialog and the error thrown. Loading asks for
// StartUp, OnTop, Flies and saving writes OnTop, Startup, Flies, so how much survives a failure
// depends on its place in that order. Names are found in any case, which the two spellings of the
// startup value rely on.
StoredValue Integer(const char* name, std::int32_t value) {
  return {name, StoredType::Integer, value, 4};
}

// A missing value and one of another type both give nullopt, so a comparison with a number fails
// cleanly instead of reading through a null pointer.
std::optional<std::int32_t> Stored(FakePlatform& platform, const std::string& name) {
  const StoredValue* value = platform.settings.Find(name);
  if (value == nullptr || value->type != StoredType::Integer) return std::nullopt;
  return value->integer;
}

// What a start without an argument (load, then save at once) leaves behind.
TEST(Settings, LoadedValuesAreWrittenBackNormalised) {
  struct Case {
    const char* what;
    std::vector<StoredValue> stored;
    std::int32_t onTop, startup, ladybugs;
  };
  const Case cases[] = {
      {"empty store: initial states", {}, 1, 1, 5},
      {"as stored", {Integer("OnTop", 0), Integer("StartUp", 0), Integer("Flies", 42)}, 0, 0, 42},
      {"any non-zero is true", {Integer("OnTop", 7), Integer("StartUp", -1)}, 1, 1, 5},
      {"no ladybugs", {Integer("Flies", 0)}, 1, 1, 1},
      {"negative", {Integer("Flies", -3)}, 1, 1, 1},
      {"too many", {Integer("Flies", 500)}, 1, 1, 99},
      {"names in any case", {Integer("STARTUP", 0), Integer("ontop", 0)}, 0, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The names read and written and the commit count are compared whole, so each case needs a
    // platform without traces of the case before.
    FakePlatform platform;
    for (const StoredValue& value : c.stored) platform.settings.Plant(value);
    EXPECT_EQ(RunProgram(platform), 0);
    EXPECT_EQ(platform.settings.readNames, (std::vector<std::string>{"StartUp", "OnTop", "Flies"}));
    EXPECT_EQ(platform.settings.writeNames,
              (std::vector<std::string>{"OnTop", "Startup", "Flies"}));
    // One commit covers all three writes.
    EXPECT_EQ(platform.settings.commits, 1);
    EXPECT_EQ(Stored(platform, "OnTop"), c.onTop);
    EXPECT_EQ(Stored(platform, "Startup"), c.startup);
    EXPECT_EQ(Stored(platform, "Flies"), c.ladybugs);
  }
}

TEST(Settings, AValueFirstStoredInCapitalsKeepsItsName) {
  FakePlatform platform;
  platform.settings.Plant(Integer("STARTUP", 0));
  EXPECT_EQ(RunProgram(platform), 0);
  // Three values mean the save reused the planted entry. Had Startup been stored beside STARTUP
  // there would be four.
  ASSERT_EQ(platform.settings.values.size(), 3u);
  EXPECT_EQ(platform.settings.Find("Startup")->name, "STARTUP");
  EXPECT_EQ(platform.settings.Find("Startup")->integer, 0);
}

// A form whose dialog the settings are loaded into and saved from.
struct SettingsInTheDialog : testing::Test {
  // Members are initialised in the order declared and each is built from those above it: the
  // application from platform and random, the form from the application. Keep this order.
  FakePlatform platform;
  fake::ScriptedRandom random;
  Application app{platform, random};
  SettingsForm form{app};
  fake::FakeSettingsDialog& dialog = *platform.dialog;
};

TEST_F(SettingsInTheDialog, AFailedReadKeepsWhatWasReadBeforeIt) {
  struct Case {
    StoredValue bad;
    const char* message;
    bool startupApplied, onTopApplied;
  };
  // A wrong type and a wrong size give different messages: Integer values here carry 8 or 5 where
  // the good ones carry 4. The message uses the name that was asked for, 'StartUp', even when the
  // store holds 'startup'.
  const Case cases[] = {
      {{"Flies", StoredType::String, 0, 2}, "Invalid data type for 'Flies'", true, true},
      {{"Flies", StoredType::Integer, 9, 8}, "Failed to get data for 'Flies'", true, true},
      {{"OnTop", StoredType::String, 0, 2}, "Invalid data type for 'OnTop'", true, false},
      {{"startup", StoredType::Integer, 0, 5}, "Failed to get data for 'StartUp'", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    platform.settings = {};
    platform.settings.Plant(Integer("StartUp", 0));
    platform.settings.Plant(Integer("OnTop", 0));
    platform.settings.Plant(Integer("Flies", 9));
    platform.settings.Plant(c.bad);
    // Both boxes start true while the store holds 0, so a box that has turned false shows its
    // value was applied before the error.
    dialog.startup = dialog.onTop = true;
    dialog.ladybugCountText = "5";
    try {
      LoadSettings(platform, dialog);
      // Without this line a load that threw nothing would skip the handler and go unnoticed there.
      ADD_FAILURE() << "no error";
    } catch (const SettingsError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(dialog.startup, !c.startupApplied);
    EXPECT_EQ(dialog.onTop, !c.onTopApplied);
    // Flies is read last, so the stored 9 is not reached when an earlier value fails, and the text
    // stays as it was.
    EXPECT_EQ(dialog.ladybugCountText, "5");
  }
}

// Loading treats a store that cannot be opened as nothing to load and does not throw, whereas
// saving reports it as an error.
TEST_F(SettingsInTheDialog, AStoreThatCannotBeOpenedLoadsNothing) {
  platform.settings.openFails = true;
  platform.settings.Plant(Integer("Flies", 9));
  LoadSettings(platform, dialog);
  EXPECT_TRUE(platform.settings.readNames.empty());
  EXPECT_EQ(dialog.ladybugCountText, "5");
}

TEST_F(SettingsInTheDialog, SavesTheNumberBoxAsTypedAndBooleansAsOneOrZero) {
  dialog.onTop = false;
  dialog.ladybugCountText = "500";  // typed, the box not left yet
  SaveSettings(platform, dialog);
  EXPECT_EQ(Stored(platform, "OnTop"), 0);
  EXPECT_EQ(Stored(platform, "Startup"), 1);
  // Saving reads the text but does not clamp it, so 500 is stored as it is. Text that is no
  // number, such as "many", is stored as 1.
  EXPECT_EQ(Stored(platform, "Flies"), 500);
  dialog.ladybugCountText = "many";
  SaveSettings(platform, dialog);
  EXPECT_EQ(Stored(platform, "Flies"), 1);
}

TEST_F(SettingsInTheDialog, AFailedSaveNamesTheValue) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing; one
    // with a capture would not convert to it.
    void (*breakStore)(fake::FakeSettingsData&);
    const char* message;
    std::size_t written;
  };
  // The last number is how many writes succeeded. Flies is third, so refusing it leaves two; a
  // commit comes after all three, yet its failure is reported under OnTop.
  const Case cases[] = {
      {"cannot open", [](fake::FakeSettingsData& s) { s.openFails = true; },
       "Failed to set data for 'OnTop'", 0},
      {"cannot write", [](fake::FakeSettingsData& s) { s.writesFail = true; },
       "Failed to set data for 'OnTop'", 0},
      {"Flies refused", [](fake::FakeSettingsData& s) { s.failingWrite = "flies"; },
       "Failed to set data for 'Flies'", 2},
      {"cannot commit", [](fake::FakeSettingsData& s) { s.commitFails = true; },
       "Failed to set data for 'OnTop'", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform.settings = {};
    c.breakStore(platform.settings);
    try {
      SaveSettings(platform, dialog);
      ADD_FAILURE() << "no error";
    } catch (const SettingsError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(platform.settings.writeNames.size(), c.written);
  }
}

}  // namespace
}  // namespace dotwander
