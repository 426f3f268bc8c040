// Where a path that may be a symbolic link (or a chain of them) finally
// leads, so that a file reached through a dotfile manager's link is read
// and replaced where it lives and the link stays a link.
#pragma once

#include <filesystem>

namespace dotwander {

// Links longer than this chain are taken for a loop, as the system does.
inline constexpr int kMostLinksFollowed = 40;

struct LinkTarget {
  std::filesystem::path path;  // the last path of the chain; may not exist yet
  int error = 0;               // errno when the chain cannot be followed
};

// Follows symbolic links at the last component of `file` until a path that
// is not a link, or that does not exist (a dangling link's target), is found.
LinkTarget FollowLinks(const std::filesystem::path& file);

}  // namespace dotwander
