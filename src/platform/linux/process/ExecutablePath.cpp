#include "process/ExecutablePath.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace dotwander {

std::string ExecutablePath(const char* argv0) {
  std::error_code error;
  std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) return argv0 ? argv0 : "dotwander";
  // The kernel marks a file that was replaced or removed since it started.
  constexpr std::string_view kReplaced = " (deleted)";
  if (path.ends_with(kReplaced)) path.resize(path.size() - kReplaced.size());
  return path;
}

}  // namespace dotwander
