/*
 * Checks the settings file from the inside out: the text of one number, then the document as lines
 * in memory, then the store that reads and replaces a real file. The store reads at Open, collects
 * writes, and puts them on disk at Commit, whose result tells whether that worked. The file tests
 * each work in a temporary folder of their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "IniSettingsStore.h"

namespace dotwander {
namespace {

using Status = SettingsStore::ReadStatus;
namespace fs = std::filesystem;

// The accepted range runs from -2147483648 to 4294967295, so that signed and unsigned 32-bit
// values both fit. Values above 2147483647 wrap into the negative half: 4294967295 becomes -1. A
// whole number outside the range is TooLong, and text that is no whole decimal number is
// WrongType.
TEST(StoredInteger, ReadsWholeThirtyTwoBitNumbersOnly) {
  struct Case {
    const char* text;
    Status status;
    std::int32_t value;
  };
  const Case cases[] = {
      {"5", Status::Ok, 5},
      {" +7\t", Status::Ok, 7},
      {"-3", Status::Ok, -3},
      {"-2147483648", Status::Ok, INT32_MIN},
      {"4294967295", Status::Ok, -1},  // an unsigned 32-bit value
      {"2147483648", Status::Ok, INT32_MIN},
      {"-2147483649", Status::TooLong, 0},
      {"4294967296", Status::TooLong, 0},
      {"123456789012345678901234567890", Status::TooLong, 0},
      {"", Status::WrongType, 0},
      {"many", Status::WrongType, 0},
      {"5 flies", Status::WrongType, 0},
      {"0x10", Status::WrongType, 0},
      {"1.5", Status::WrongType, 0},
      {"+", Status::WrongType, 0},
      {"- 5", Status::WrongType, 0},
  };
  for (const Case& c : cases) {
    const StoredInteger parsed = ParseStoredInteger(c.text);
    EXPECT_EQ(parsed.status, c.status) << '"' << c.text << '"';
    if (c.status == Status::Ok) {
      EXPECT_EQ(parsed.value, c.value) << '"' << c.text << '"';
    }
  }
}

TEST(IniDocument, ReadsTopLevelKeysWithoutRegardToCase) {
  // The byte order mark has to be skipped, or it would become part of the first key and OnTop
  // would not be found. The values must also come without the carriage return that ends each line.
  const IniDocument document = IniDocument::Parse(
      "\xEF\xBB\xBF"
      "ONTOP = 7\r\n; Flies=1\r\nflies=3\r\nFlies=4\r\n[Other]\r\nStartup=0\r\n");
  EXPECT_EQ(document.Value("OnTop"), "7");
  EXPECT_EQ(document.Value("Flies"), "3");             // the first of two
  EXPECT_EQ(document.Value("Startup"), std::nullopt);  // only in a section
}

// Only the characters of the value change: the key keeps its spelling and the two blanks after the
// equals sign stay. A new key goes behind the last top-level one, ahead of the blank line and the
// comment, with the line ending the file uses. Placed at the end of the text, it would belong to
// [Other].
TEST(IniDocument, ChangesValuesAndKeepsEverythingElse) {
  IniDocument document = IniDocument::Parse(
      "# mine\r\nONTOP =  7\r\nColour=red\r\n\r\n; about it\r\n[Other]\r\nA=1\r\n");
  document.SetValue("OnTop", "1");
  document.SetValue("Startup", "0");
  EXPECT_EQ(
      document.Text(),
      "# mine\r\nONTOP =  1\r\nColour=red\r\nStartup=0\r\n\r\n; about it\r\n[Other]\r\nA=1\r\n");

  // With no top-level key to follow, the new line goes to the very top, still outside the section.
  IniDocument onlySections = IniDocument::Parse("; about it\n[Other]\nA=1\n");
  onlySections.SetValue("Flies", "5");
  EXPECT_EQ(onlySections.Text(), "Flies=5\n; about it\n[Other]\nA=1\n");
}

class IniSettingsStoreFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the
    // X's.
    char pattern[] = "/tmp/dotwander-ini-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  static std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path folder_;
};

TEST_F(IniSettingsStoreFiles, CreatesTheFolderAndReplacesTheFileWhole) {
  const fs::path file = folder_ / "a" / "b" / "DotwanderSaver.conf";
  auto store = IniSettingsStore::Open(file);
  ASSERT_NE(store, nullptr);
  // The folders exist after Open, before anything is written; the file itself is made by Commit.
  EXPECT_TRUE(fs::is_directory(file.parent_path()));
  std::int32_t value = 0;
  EXPECT_EQ(store->ReadInteger("Flies", value), Status::Absent);
  store->WriteInteger("Flies", 42);
  ASSERT_TRUE(store->Commit());
  EXPECT_EQ(Read(file), "Flies=42\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
            1);  // no temporary file left behind

  // A mode unlike the usual defaults shows whether the replaced file keeps its permissions.
  chmod(file.c_str(), 0640);
  auto again = IniSettingsStore::Open(file);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->ReadInteger("FLIES", value), Status::Ok);
  EXPECT_EQ(value, 42);
  // The key is found without regard to case, so the line written as Flies is changed and no second
  // one is added.
  again->WriteInteger("flies", -1);
  ASSERT_TRUE(again->Commit());
  EXPECT_EQ(Read(file), "Flies=-1\n");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Renaming a new file onto the link's own path would replace the link and leave the target at
// OnTop=0.
TEST_F(IniSettingsStoreFiles, ASymbolicLinkStaysALink) {
  const fs::path target = folder_ / "real.conf";
  std::ofstream(target) << "OnTop=0\n";
  const fs::path link = folder_ / "DotwanderSaver.conf";
  fs::create_symlink(target, link);
  auto store = IniSettingsStore::Open(link);
  ASSERT_NE(store, nullptr);
  store->WriteInteger("OnTop", 1);
  ASSERT_TRUE(store->Commit());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(target), "OnTop=1\n");
}

TEST_F(IniSettingsStoreFiles, WhatCannotBeReadOrWrittenIsLeftAlone) {
  std::ofstream(folder_ / "file") << "x";
  EXPECT_EQ(IniSettingsStore::Open(folder_ / "file" / "DotwanderSaver.conf"), nullptr);

  fs::create_directory(folder_ / "DotwanderSaver.conf");
  EXPECT_EQ(IniSettingsStore::Open(folder_ / "DotwanderSaver.conf"), nullptr);

  const fs::path huge = folder_ / "huge.conf";
  // 2 << 20 is 2097152 bytes, all of it one comment line: the size alone makes Open refuse it.
  std::ofstream(huge) << std::string(2 << 20, ';');
  EXPECT_EQ(IniSettingsStore::Open(huge), nullptr);

  if (geteuid() != 0) {  // permissions do not stop root
    const fs::path locked = folder_ / "locked";
    fs::create_directory(locked);
    auto store = IniSettingsStore::Open(locked / "DotwanderSaver.conf");
    ASSERT_NE(store, nullptr);
    // Read-only from after Open on, so that the failure can come only from Commit. Mode 0500 still
    // lets the owner list and enter the folder, but not create files in it.
    chmod(locked.c_str(), 0500);
    store->WriteInteger("OnTop", 1);
    EXPECT_FALSE(store->Commit());
    chmod(locked.c_str(), 0700);
  }
}

}  // namespace
}  // namespace dotwander
