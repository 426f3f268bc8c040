// Replacing a small file whole, so that the file is always either the old
// or the new text, also when the saving process is killed or several save
// at once.
//
// The new text goes into one temporary file of a fixed name beside the
// target, which is renamed over it. A save killed half-way leaves that one
// file behind, never more, and the next save takes it over. Two savers
// agree through a lock on the temporary file itself: one that locked a file
// already renamed away by the other sees that the name now means another
// file, and starts again, so it never writes into the target.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dotwander {

// ".<name>.tmp" in the target's folder.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& target);

// Writes `text` with the permission bits `mode` and flushes it to disk,
// then puts it in the target's place. Nothing on success, else the
// system's reason; the target is then unchanged.
std::optional<std::string> ReplaceFile(const std::filesystem::path& target, std::string_view text,
                                       mode_t mode);

}  // namespace dotwander
