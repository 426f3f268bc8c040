// The settings file on Linux: its numbers and keys, and how it is replaced
// whole through links, refused permissions, killed and racing saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>
#include <vector>

#include "settings/FileReplacement.h"
#include "settings/IniSettingsStore.h"

namespace dotwander {
namespace {

using Status = SettingsStore::ReadStatus;
namespace fs = std::filesystem;

// Blanks around the number are allowed, but nothing else may stand beside it. The accepted range
// runs from -2147483648 to 4294967295. Values above INT32_MAX keep their 32 bits and come out
// negative, so 4294967295 reads as -1. Numbers outside the range are TooLong, and text that is no
// decimal integer is WrongType.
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
    // The value is compared for Ok alone; the zeros in the other rows promise nothing about what a
    // failed parse holds.
    if (c.status == Status::Ok) {
      EXPECT_EQ(parsed.value, c.value) << '"' << c.text << '"';
    }
  }
}

// The byte order mark stands right before the first key, so OnTop is found only if the mark is
// skipped. The blanks around the equals sign and the line end are not part of the value, and the
// commented-out Flies=1 does not count as the first Flies.
TEST(IniDocument, ReadsTopLevelKeysWithoutRegardToCase) {
  const IniDocument document = IniDocument::Parse(
      "\xEF\xBB\xBF"
      "ONTOP = 7\r\n; Flies=1\r\nflies=3\r\nFlies=4\r\n[Other]\r\nStartup=0\r\n");
  EXPECT_EQ(document.Value("OnTop"), "7");
  EXPECT_EQ(document.Value("Flies"), "3");             // the first of two
  EXPECT_EQ(document.Value("Startup"), std::nullopt);  // only in a section
}

// A changed line keeps its spelling of the key and its spacing: "ONTOP =  7" becomes "ONTOP =  1".
// A new key goes right after the last top-level key, ahead of the blank line and the section's
// comment, and takes the file's CRLF end.
TEST(IniDocument, ChangesValuesAndKeepsEverythingElse) {
  IniDocument document = IniDocument::Parse(
      "# mine\r\nONTOP =  7\r\nColour=red\r\n\r\n; about it\r\n[Other]\r\nA=1\r\n");
  document.SetValue("OnTop", "1");
  document.SetValue("Startup", "0");
  EXPECT_EQ(
      document.Text(),
      "# mine\r\nONTOP =  1\r\nColour=red\r\nStartup=0\r\n\r\n; about it\r\n[Other]\r\nA=1\r\n");

  // Without a top-level key to follow, the new line goes to the very top, so that it stays out of
  // the section and does not part the comment from it.
  IniDocument onlySections = IniDocument::Parse("; about it\n[Other]\nA=1\n");
  onlySections.SetValue("Flies", "5");
  EXPECT_EQ(onlySections.Text(), "Flies=5\n; about it\n[Other]\nA=1\n");
}

// New lines go behind the mark but ahead of a section on the first line. In the last case the lone
// CR is completed to CRLF on its own line, while the new Startup line takes the LF that the first
// line uses.
TEST(IniDocument, KeepsTheByteOrderMarkFirstAndEachLinesEnd) {
  // Each saved as the program saves: OnTop, Startup, Flies.
  struct Case {
    const char* text;
    const char* saved;
  };
  const Case cases[] = {
      // Another tool's section on the first line, after the mark.
      {"\xEF\xBB\xBF[Other]\nFlies=50\n",
       "\xEF\xBB\xBFOnTop=1\nStartup=1\nFlies=5\n[Other]\nFlies=50\n"},
      {"\xEF\xBB\xBF; theirs\r\n[Other]\r\nA=1",
       "\xEF\xBB\xBFOnTop=1\r\nStartup=1\r\nFlies=5\r\n; theirs\r\n[Other]\r\nA=1"},
      {"\xEF\xBB\xBF", "\xEF\xBB\xBFOnTop=1\nStartup=1\nFlies=5\n"},
      // The last line without its end gets the file's.
      {"OnTop=0\r\nFlies=3", "OnTop=1\r\nFlies=5\r\nStartup=1\r\n"},
      {"Flies=3", "Flies=5\nOnTop=1\nStartup=1\n"},
      {"Flies=3\r", "Flies=5\r\nOnTop=1\r\nStartup=1\r\n"},
      {"OnTop=0\nFlies=3\r", "OnTop=1\nFlies=5\r\nStartup=1\n"},
  };
  for (const Case& c : cases) {
    IniDocument document = IniDocument::Parse(c.text);
    // Parsing alone must change nothing, not even a missing or half line end.
    EXPECT_EQ(document.Text(), c.text);
    document.SetValue("OnTop", "1");
    document.SetValue("Startup", "1");
    document.SetValue("Flies", "5");
    EXPECT_EQ(document.Text(), c.saved) << '"' << c.text << '"';
    // The first row holds Flies=50 inside a section, so reading the saved text back shows that the
    // new key landed at the top level.
    EXPECT_EQ(IniDocument::Parse(document.Text()).Value("Flies"), "5") << '"' << c.text << '"';
  }
}

class IniSettingsStoreFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/dotwander-ini-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  // remove_all deletes symbolic links themselves and does not follow them, so looping links do no
  // harm here.
  void TearDown() override { fs::remove_all(folder_); }

  // A missing file reads as an empty text. The whole text comes from one open file, so a
  // replacement by name during the read does not mix two versions.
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
  EXPECT_TRUE(fs::is_directory(file.parent_path()));
  std::int32_t value = 0;
  // A file that does not exist yet opens as an empty store rather than failing.
  EXPECT_EQ(store->ReadInteger("Flies", value), Status::Absent);
  store->WriteInteger("Flies", 42);
  ASSERT_TRUE(store->Commit());
  EXPECT_EQ(Read(file), "Flies=42\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
            1);  // no temporary file left behind

  // Sets known bits by hand, so that the check at the end shows the replacing file taking over
  // those of the file it replaced.
  chmod(file.c_str(), 0640);
  auto again = IniSettingsStore::Open(file);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->ReadInteger("FLIES", value), Status::Ok);
  EXPECT_EQ(value, 42);
  again->WriteInteger("flies", -1);
  ASSERT_TRUE(again->Commit());
  // The write under "flies" changed the existing line and kept its spelling, instead of adding a
  // second key.
  EXPECT_EQ(Read(file), "Flies=-1\n");
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Opens the store and keeps what it reported; a FIFO that made Open wait
// for a writer gets one, so that the test fails instead of hanging.
struct Opened {
  std::unique_ptr<IniSettingsStore> store;
  std::vector<std::string> reports;
};
Opened OpenWithin2Seconds(const fs::path& file) {
  // Shared with the callback, because a store also reports through it from Commit, after this
  // function has returned.
  auto reports = std::make_shared<std::vector<std::string>>();
  auto opening = std::async(std::launch::async, [file, reports] {
    return IniSettingsStore::Open(file,
                                  [reports](const std::string& line) { reports->push_back(line); });
  });
  if (opening.wait_for(std::chrono::seconds(2)) == std::future_status::timeout) {
    ADD_FAILURE() << "opening " << file << " waited";
    // A blocked open for reading returns once a writer opens the FIFO. O_NONBLOCK keeps this open
    // from waiting in its turn if no reader is there.
    close(open(file.c_str(), O_WRONLY | O_NONBLOCK));
  }
  // Waits for the opening thread to finish, so the reports can be read afterwards without a race.
  auto store = opening.get();
  // The reports are copied, so the result holds the lines from opening and none from a later
  // Commit.
  return {std::move(store), *reports};
}

TEST_F(IniSettingsStoreFiles, LinksAreFollowedToTheFileTheyLeadToWhichIsReplaced) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links;  // link, where it points
    const char* target;
  };
  const Case cases[] = {
      {"one link", {{"DotwanderSaver.conf", "real.conf"}}, "real.conf"},
      {"a dangling link",
       {{"DotwanderSaver.conf", "dots/DotwanderSaver.conf"}},
       "dots/DotwanderSaver.conf"},
      {"a chain, absolute and relative",
       {{"DotwanderSaver.conf", "ABSOLUTE/dots/a"}, {"dots/a", "b"}, {"dots/b", "../real.conf"}},
       "real.conf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty folder, since the cases use the same names for different
    // links.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "dots");
    for (const auto& [link, to] : c.links) {
      std::string destination = to;
      // The folder's name is known only at run time, so the table marks absolute targets with this
      // nine-character prefix: "ABSOLUTE/dots/a" becomes dots/a under folder_.
      if (destination.starts_with("ABSOLUTE/")) {
        destination = (folder_ / destination.substr(9)).string();
      }
      // A relative target counts from the folder of the link itself, so "../real.conf" in dots/b
      // leads to real.conf in folder_.
      fs::create_symlink(destination, folder_ / link);
    }
    const fs::path target = folder_ / c.target;
    // False for the dangling link alone: the chain has three links, and the other case with a
    // single link is named here.
    const bool existed = c.links.size() != 1 || std::string(c.what) == "one link";
    if (existed) std::ofstream(target) << "OnTop=0\n";
    auto opened = OpenWithin2Seconds(folder_ / "DotwanderSaver.conf");
    ASSERT_NE(opened.store, nullptr);
    std::int32_t value = 5;
    EXPECT_EQ(opened.store->ReadInteger("OnTop", value), existed ? Status::Ok : Status::Absent);
    opened.store->WriteInteger("OnTop", 1);
    ASSERT_TRUE(opened.store->Commit());
    // Renaming the new file onto the link's own path would have turned the link into a regular
    // file.
    for (const auto& [link, to] : c.links) EXPECT_TRUE(fs::is_symlink(folder_ / link)) << link;
    EXPECT_EQ(Read(target), "OnTop=1\n");
  }
}

TEST_F(IniSettingsStoreFiles, WhatCannotBeReadIsLeftAloneAndTheReasonReported) {
  std::ofstream(folder_ / "file") << "x";
  fs::create_directory(folder_ / "folder");
  // 2 MiB of semicolons is a valid comment line, so only its size can be the reason to refuse it.
  std::ofstream(folder_ / "huge") << std::string(2 << 20, ';');
  // Opening a FIFO for reading normally waits for a writer, which is why these cases go through
  // OpenWithin2Seconds.
  ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  fs::create_symlink("loop-b", folder_ / "loop-a");
  fs::create_symlink("loop-a", folder_ / "loop-b");
  struct Case {
    std::string file;
    std::string report;
  };
  const Case cases[] = {
      {"file/DotwanderSaver.conf",
       "cannot create the folder " + (folder_ / "file").string() + ": Not a directory"},
      {"folder", "cannot read " + (folder_ / "folder").string() + ": Is a directory"},
      {"huge", "cannot read " + (folder_ / "huge").string() + ": larger than 1 MiB"},
      {"fifo", "cannot read " + (folder_ / "fifo").string() + ": not a regular file"},
      {"loop-a",
       "cannot read " + (folder_ / "loop-a").string() + ": Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto opened = OpenWithin2Seconds(folder_ / c.file);
    EXPECT_EQ(opened.store, nullptr);
    // Each refusal gives exactly one line, with the path that failed and the reason.
    EXPECT_EQ(opened.reports, std::vector<std::string>{c.report});
  }
  EXPECT_EQ(Read(folder_ / "file"), "x");
}

// Replacing a file by renaming needs write permission for the folder only, and root passes even
// that check. The save therefore has to heed the file's own mode bits, while opening and reading
// still succeed.
TEST_F(IniSettingsStoreFiles, AFileWithoutWritePermissionIsKeptForEveryUserRootIncluded) {
  const fs::path file = folder_ / "DotwanderSaver.conf";
  std::ofstream(file) << "OnTop=0\n";
  chmod(file.c_str(), 0444);
  std::vector<std::string> reports;
  auto store =
      IniSettingsStore::Open(file, [&](const std::string& line) { reports.push_back(line); });
  ASSERT_NE(store, nullptr);
  store->WriteInteger("OnTop", 1);
  EXPECT_FALSE(store->Commit());
  EXPECT_EQ(Read(file), "OnTop=0\n");
  EXPECT_EQ(reports,
            std::vector<std::string>{"cannot write " + file.string() + ": Permission denied"});
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(IniSettingsStoreFiles, AFolderThatMayNotBeWrittenKeepsTheFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions of a folder do not stop root";
  const fs::path locked = folder_ / "locked";
  fs::create_directory(locked);
  auto store = IniSettingsStore::Open(locked / "DotwanderSaver.conf");
  ASSERT_NE(store, nullptr);
  // Locked only after Open, so that the failure falls to Commit. With 0500 the folder can be
  // listed and entered, but no file can be made in it.
  chmod(locked.c_str(), 0500);
  store->WriteInteger("OnTop", 1);
  EXPECT_FALSE(store->Commit());
  // Gives the permission back so that TearDown can delete whatever the folder holds. The check
  // above does not end the test when it fails, so this line is still reached.
  chmod(locked.c_str(), 0700);
}

// A save killed after it made its temporary file leaves that one file; the
// next save takes it over and leaves none.
TEST_F(IniSettingsStoreFiles, TheNextSaveRemovesWhatAKilledSaveLeft) {
  const fs::path file = folder_ / "DotwanderSaver.conf";
  std::ofstream(file) << "Flies=3\n";
  // The temporary name depends on the settings path alone, so a leftover can be planted where the
  // next save will look.
  std::ofstream(TemporaryPathFor(file)) << "half a sav";
  chmod(TemporaryPathFor(file).c_str(), 0644);
  auto store = IniSettingsStore::Open(file);
  ASSERT_NE(store, nullptr);
  store->WriteInteger("Flies", 4);
  ASSERT_TRUE(store->Commit());
  EXPECT_EQ(Read(file), "Flies=4\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);  // the settings file's bits, not the leftover's
}

// Savers racing for the one temporary file: whoever wins, the file is
// always one whole text, and nothing is left beside it.
TEST_F(IniSettingsStoreFiles, RacingSavesKeepTheFileWhole) {
  const fs::path file = folder_ / "DotwanderSaver.conf";
  // Big enough that a text cut short or mixed with another shows.
  const std::string padding = "; " + std::string(64 << 10, '-') + "\n";
  // Saver numbers have one digit, so every whole text has the same length: the padding plus 8
  // bytes.
  const auto textOf = [&](int saver) { return padding + "Flies=" + std::to_string(saver) + "\n"; };
  std::ofstream(file) << textOf(0);

  std::atomic<bool> saving = true;
  std::atomic<int> torn = 0;
  std::thread reader([&] {
    while (saving) {
      const std::string text = Read(file);
      // An empty read counts as torn too, so a moment without the file would show. The limit of 10
      // bytes past the padding lets the 8-byte Flies line through but not a second one, which
      // would make 16.
      if (!text.starts_with(padding) || !text.ends_with("\n") ||
          text.size() > padding.size() + 10) {
        ++torn;
      }
    }
  });
  std::vector<std::thread> savers;
  std::atomic<int> failures = 0;
  for (int saver = 1; saver <= 4; ++saver) {
    savers.emplace_back([&, saver] {
      for (int round = 0; round < 50; ++round) {
        // Opens anew each round, so every save starts from whichever text was committed last,
        // padding included.
        auto store = IniSettingsStore::Open(file);
        if (!store) {
          ++failures;
          continue;
        }
        store->WriteInteger("Flies", saver);
        // Losing the race for the temporary file is no excuse: all 200 saves must succeed.
        if (!store->Commit()) ++failures;
      }
    });
  }
  // The savers are joined before the flag drops, so the reader keeps checking through the last
  // save. It is joined in turn before the counts are compared.
  for (auto& saver : savers) saver.join();
  saving = false;
  reader.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace dotwander
