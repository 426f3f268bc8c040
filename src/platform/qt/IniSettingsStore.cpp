/*
 * Keeps the settings as a parsed INI document in memory and puts them back on disk as a whole.
 * Open fills the document from the file, or from an empty text when there is none; ReadInteger and
 * WriteInteger then touch only that document. Commit alone writes, so a value set without a later
 * Commit is lost.
 */
#include "IniSettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace dotwander {
namespace {

constexpr const char* kSettingsFileName = "DotwanderSaver.conf";
// A settings file is a few lines; anything far bigger is not ours to rewrite.
constexpr std::uintmax_t kLargestSettingsFile = 1 << 20;

std::filesystem::path HomeDirectory() {
  // An empty HOME counts as unset, and the user's password entry is asked next.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

// Appends to `text`, so after a failure it may hold part of the file and must not be parsed.
bool ReadWholeFile(const std::filesystem::path& file, std::string& text) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // The checks use the open descriptor, so they hold for the very file that is read even if the
  // path is replaced meanwhile.
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<std::uintmax_t>(info.st_size) <= kLargestSettingsFile;
  char buffer[4096];
  while (ok) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
    // Checked again while reading, because the file can grow after fstat took its size.
    ok = text.size() <= kLargestSettingsFile;
  }
  close(fd);
  return ok;
}

// write may take fewer bytes than it is given, so each round goes on from `done`.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Flushes the folder entry that a rename changed. Failures are ignored because the new file is
// already in place by then.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A settings file reached through a symbolic link is replaced where it
// really lives, so that the link survives the save.
std::filesystem::path RealTarget(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_symlink(file, error)) return file;
  const auto target = std::filesystem::canonical(file, error);
  // A link whose target is missing cannot be resolved; its own path is returned then, and the
  // rename in Commit replaces the link itself.
  return error ? file : target;
}

}  // namespace

std::filesystem::path DefaultSettingsFilePath() {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path folder;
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
  if (first == std::string_view::npos) return {SettingsStore::ReadStatus::WrongType};
  text = text.substr(first, last - first + 1);

  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Only digits may follow the one sign, so "+", "--5" and "1 2" are all WrongType.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return {SettingsStore::ReadStatus::WrongType};
  }
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  constexpr std::uint64_t kUnsignedLimit = 0xFFFFFFFFu;
  constexpr std::uint64_t kNegativeLimit = 0x80000000u;
  // from_chars reports numbers beyond 64 bits as an error; the limits catch the smaller ones.
  // "-2147483648" still fits, "-2147483649" is TooLong.
  if (error != std::errc{} || magnitude > (negative ? kNegativeLimit : kUnsignedLimit)) {
    return {SettingsStore::ReadStatus::TooLong};
  }
  // The subtraction wraps in 64 bits and the cast keeps the low 32: "-5" becomes 0xFFFFFFFB, which
  // reads as -5, and "4294967295" becomes 0xFFFFFFFF, which reads as -1.
  const auto bits = static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
  return {SettingsStore::ReadStatus::Ok, static_cast<std::int32_t>(bits)};
}

IniSettingsStore::IniSettingsStore(std::filesystem::path file, IniDocument document)
    : file_(std::move(file)), document_(std::move(document)) {}

std::unique_ptr<IniSettingsStore> IniSettingsStore::Open(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path folder = file.parent_path();
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, error);
    if (error) return nullptr;
  }
  std::string text;
  if (std::filesystem::exists(file, error)) {
    if (!ReadWholeFile(file, text)) return nullptr;
  } else if (error) {
    // Here it is unknown whether the file exists, which must not pass for an empty store.
    return nullptr;
  }
  return std::unique_ptr<IniSettingsStore>(new IniSettingsStore(file, IniDocument::Parse(text)));
}

SettingsStore::ReadStatus IniSettingsStore::ReadInteger(const std::string& name,
                                                        std::int32_t& value) {
  const auto text = document_.Value(name);
  if (!text) return ReadStatus::Absent;
  const StoredInteger parsed = ParseStoredInteger(*text);
  // `value` keeps what the caller put there, such as a default, unless the text parses.
  if (parsed.status == ReadStatus::Ok) value = parsed.value;
  return parsed.status;
}

bool IniSettingsStore::WriteInteger(const std::string& name, std::int32_t value) {
  document_.SetValue(name, std::to_string(value));
  return true;
}

bool IniSettingsStore::Commit() {
  const std::filesystem::path target = RealTarget(file_);
  const std::filesystem::path folder =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");

  // Keep a file its owner made read-only, as a registry key denied to us
  // would be; the rename below would otherwise replace it regardless.
  struct stat existing {};
  const bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && access(target.c_str(), W_OK) != 0) return false;

  // The same folder keeps both names on one file system, which rename needs. mkostemp overwrites
  // the X's in place, so `temporary` holds the real name afterwards.
  std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, document_.Text());
  // mkostemp creates the file for its owner alone, so the old file's permissions are copied over;
  // a first save keeps the narrow ones.
  if (ok && exists) ok = fchmod(fd, existing.st_mode & 07777) == 0;
  // fsync and close stand before `&& ok` so that they run even after a failure and the descriptor
  // is not leaked. The data must be on disk before the rename, or a crash could leave the settings
  // name on an incomplete file.
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

}  // namespace dotwander
