/*
 * Opening a store makes the folder, resolves links, reads the file and parses it into a document
 * held in memory. Integer reads and writes then work on that document alone, so a read sees
 * earlier writes at once, while the disk changes when Commit replaces the file with the document's
 * whole text. The helpers that touch the file return a reason on failure and nothing on success,
 * and Open and Commit turn that reason into one reported line.
 */
#include "settings/IniSettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "settings/FileReplacement.h"
#include "settings/LinkTarget.h"

namespace dotwander {
namespace {

constexpr const char* kSettingsFileName = "DotwanderSaver.conf";
// A settings file is a few lines; anything far bigger is not ours to rewrite.
constexpr std::uintmax_t kLargestSettingsFile = 1 << 20;

std::filesystem::path HomeDirectory() {
  // An empty HOME counts as unset; the user database is asked next, and the root folder is the
  // last resort.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

void Report(const SettingsFailureReport& report, std::string_view action,
            const std::filesystem::path& file, std::string_view reason) {
  if (report) report(std::string(action) + " " + file.string() + ": " + std::string(reason));
}

// Reads the file into `text`; an absent file reads as empty. The system's
// reason when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file, std::string& text) {
  // Looked at before it is opened: opening a device may do something.
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) {
    // Absence is no failure: `text` stays empty and the store starts without keys.
    if (errno == ENOENT) return std::nullopt;
    return std::strerror(errno);
  }
  if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  // O_NONBLOCK: should it have become a FIFO meanwhile, open() must not
  // wait for a writer.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  std::optional<std::string> failure;
  // Checked again on the open descriptor, because the path may have come to name another file
  // since stat().
  if (fstat(fd, &info) != 0) {
    failure = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    failure = "not a regular file";
  } else if (static_cast<std::uintmax_t>(info.st_size) > kLargestSettingsFile) {
    failure = "larger than 1 MiB";
  }
  char buffer[4096];
  while (!failure) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failure = std::strerror(errno);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    // The size is tested while reading too, as the file may grow after fstat() reported it. A
    // failure can leave part of the file in `text`, which Open then drops.
    if (text.size() > kLargestSettingsFile) failure = "larger than 1 MiB";
  }
  close(fd);
  return failure;
}

// Why the file may not be replaced, if it may not.
std::optional<std::string> RefusalToWrite(const std::filesystem::path& file, mode_t& mode) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) {
    if (errno != ENOENT) return std::strerror(errno);
    // A file made for the first time is readable and writable by its owner alone.
    mode = 0600;
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  // access() lets root write anything; the bits are the owner's wish.
  if ((info.st_mode & 0222) == 0 || access(file.c_str(), W_OK) != 0) {
    return std::strerror(EACCES);
  }
  // Strips the file type and keeps the permission bits: 0100644 becomes 0644.
  mode = info.st_mode & 07777;
  return std::nullopt;
}

}  // namespace

std::filesystem::path DefaultSettingsFilePath() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path folder;
  // A relative path is ignored, since it would make the file's place depend on the working
  // directory.
  if (configHome && *configHome == '/') {
    folder = configHome;
  } else {
    folder = HomeDirectory() / ".config";
  }
  return folder / kSettingsFileName;
}

StoredInteger ParseStoredInteger(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  const auto last = text.find_last_not_of(" \t");
  // Empty or blank text is the wrong type, not zero. This test must come before substr(), which
  // would throw on a start of npos.
  if (first == std::string_view::npos) return {SettingsStore::ReadStatus::WrongType};
  text = text.substr(first, last - first + 1);

  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    // The sign is removed by hand because from_chars() refuses a plus sign. A second sign, as in
    // "+-5", then fails the digit test below.
    text.remove_prefix(1);
  }
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return {SettingsStore::ReadStatus::WrongType};
  }
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  constexpr std::uint64_t kUnsignedLimit = 0xFFFFFFFFu;
  constexpr std::uint64_t kNegativeLimit = 0x80000000u;
  // Digits too many even for 64 bits come back as an error and count as too long, like 4294967296
  // or -2147483649, which are just past the limits.
  if (error != std::errc{} || magnitude > (negative ? kNegativeLimit : kUnsignedLimit)) {
    return {SettingsStore::ReadStatus::TooLong};
  }
  // Negation wraps in 64 bits and the low 32 are kept: -5 gives 0xFFFFFFFB, which reads as -5
  // again, and 4294967295 gives 0xFFFFFFFF, which reads as -1.
  const auto bits = static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
  return {SettingsStore::ReadStatus::Ok, static_cast<std::int32_t>(bits)};
}

IniSettingsStore::IniSettingsStore(std::filesystem::path file, IniDocument document,
                                   SettingsFailureReport report)
    : file_(std::move(file)), document_(std::move(document)), report_(std::move(report)) {}

std::unique_ptr<IniSettingsStore> IniSettingsStore::Open(const std::filesystem::path& file,
                                                         SettingsFailureReport report) {
  const std::filesystem::path folder = file.parent_path();
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      Report(report, "cannot create the folder", folder, error.message());
      return nullptr;
    }
  }
  // The resolved path is stored as file_, so that Commit's rename replaces the file itself and not
  // the link to it.
  const LinkTarget target = FollowLinks(file);
  if (target.error != 0) {
    Report(report, "cannot read", file, std::strerror(target.error));
    return nullptr;
  }
  std::string text;
  if (const auto failure = ReadWholeFile(target.path, text)) {
    Report(report, "cannot read", target.path, *failure);
    return nullptr;
  }
  // The constructor is private, which std::make_unique could not call.
  return std::unique_ptr<IniSettingsStore>(
      new IniSettingsStore(target.path, IniDocument::Parse(text), std::move(report)));
}

SettingsStore::ReadStatus IniSettingsStore::ReadInteger(const std::string& name,
                                                        std::int32_t& value) {
  const auto text = document_.Value(name);
  if (!text) return ReadStatus::Absent;
  const StoredInteger parsed = ParseStoredInteger(*text);
  // `value` is left untouched unless the text parsed, so a caller's default survives.
  if (parsed.status == ReadStatus::Ok) value = parsed.value;
  return parsed.status;
}

bool IniSettingsStore::WriteInteger(const std::string& name, std::int32_t value) {
  // Changes memory alone and cannot fail; errors of the disk show up in Commit.
  document_.SetValue(name, std::to_string(value));
  return true;
}

bool IniSettingsStore::Commit() {
  mode_t mode = 0;
  // This also fills in `mode`, so it has to run before ReplaceFile. After a failure the document
  // keeps its changes and Commit can be called again.
  auto failure = RefusalToWrite(file_, mode);
  if (!failure) failure = ReplaceFile(file_, document_.Text(), mode);
  if (failure) Report(report_, "cannot write", file_, *failure);
  return !failure;
}

}  // namespace dotwander
