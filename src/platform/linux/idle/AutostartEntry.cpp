/*
 * Switches the watcher's start at login for one user through a single file. The path found for the
 * installed entry feeds the copying step, where an empty path means there is nothing to copy. No
 * state is kept between calls, so the file's presence is the setting.
 */
#include "idle/AutostartEntry.h"

#include <system_error>

#include "settings/IniSettingsStore.h"

namespace dotwander {

// For /usr/bin/dotwander this tries /usr/bin/dotwander-idle.desktop, then
// /usr/share/dotwander/dotwander-idle.desktop.
std::filesystem::path InstalledAutostartEntry(const std::filesystem::path& executable) {
  const std::filesystem::path folder = executable.parent_path();
  for (const auto& candidate :
       {folder / kAutostartEntryName,
        folder.parent_path() / "share" / "dotwander" / kAutostartEntryName}) {
    // With an error code, a candidate that cannot be examined is passed over instead of throwing.
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}

std::filesystem::path UserAutostartFolder() {
  // The settings file lies in the user's configuration folder, found by
  // the same rule.
  return DefaultSettingsFilePath().parent_path() / "autostart";
}

AutostartOutcome SetAutostartEntry(bool on, const std::filesystem::path& installed,
                                   const std::filesystem::path& folder) {
  const std::filesystem::path copy = folder / kAutostartEntryName;
  std::error_code error;
  if (!on) {
    // A missing file is no error to remove(), so switching off twice succeeds both times.
    const bool removed = std::filesystem::remove(copy, error);
    if (error) return {false, "cannot remove " + copy.string() + ": " + error.message()};
    return {true,
            removed ? "The idle watcher no longer starts at login (removed " + copy.string() + ")."
                    : "The idle watcher was not started at login (no " + copy.string() +
                          "); nothing to do."};
  }
  if (installed.empty()) {
    return {false, std::string("cannot find the installed autostart entry ") + kAutostartEntryName +
                       " (in share/dotwander beside the program's folder)"};
  }
  // An existing folder is no error either; a failure here skips the copy and is reported below.
  std::filesystem::create_directories(folder, error);
  if (!error) {
    // Overwriting also replaces minutes the user changed in the copy's Exec line.
    std::filesystem::copy_file(installed, copy, std::filesystem::copy_options::overwrite_existing,
                               error);
  }
  if (error) return {false, "cannot write " + copy.string() + ": " + error.message()};
  return {true, "The idle watcher starts at your next login (" + copy.string() +
                    "; its Exec line holds the idle minutes). To start it now: dotwander --idle "
                    "MINUTES &"};
}

}  // namespace dotwander
