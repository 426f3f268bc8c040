// DOTWANDER_WAYLAND_DEBUG=1 writes what the compositor answered (the
// output's size, the input watch's shape and the pointer's place) to
// standard error.
#pragma once

#include <cstdlib>

namespace dotwander {

inline bool WaylandDebugging() {
  const char* value = std::getenv("DOTWANDER_WAYLAND_DEBUG");
  return value && *value && *value != '0';
}

}  // namespace dotwander
