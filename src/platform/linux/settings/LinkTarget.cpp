/*
 * Resolves a path one link at a time with lstat(), which shows the link itself.
 */
#include "settings/LinkTarget.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace dotwander {

LinkTarget FollowLinks(const std::filesystem::path& file) {
  std::filesystem::path at = file;
  for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
    struct stat info {};
    if (lstat(at.c_str(), &info) != 0) {
      // A missing target is a valid end, with error 0.
      if (errno == ENOENT) return {at};
      return {at, errno};
    }
    if (!S_ISLNK(info.st_mode)) return {at};
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(at, error);
    if (error) return {at, error.value()};
    // A relative link counts from its own folder: /h/a pointing to d/b leads to /h/d/b.
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return {file, ELOOP};
}

}  // namespace dotwander
