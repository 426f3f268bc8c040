// The idle watcher's XDG autostart entry: installed with the program but
// disabled, enabled for one user by a copy in their autostart folder.
#pragma once

#include <filesystem>

#include "idle/IdleSystem.h"

namespace dotwander {

inline constexpr char kAutostartEntryName[] = "dotwander-idle.desktop";

// The installed entry for the program at `executable`: beside it (a build
// folder) or in ../share/dotwander (an installation); empty when neither
// holds one.
std::filesystem::path InstalledAutostartEntry(const std::filesystem::path& executable);

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when that is unset or
// not absolute.
std::filesystem::path UserAutostartFolder();

// Copies `installed` into `folder` (on) or removes the copy (off).
AutostartOutcome SetAutostartEntry(bool on, const std::filesystem::path& installed,
                                   const std::filesystem::path& folder);

}  // namespace dotwander
