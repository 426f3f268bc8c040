// Opening a web address with the desktop's standard URL handler.
#pragma once

#include <string>

namespace dotwander {

// Starts xdg-open with the address as its one argument, never through a
// shell, and does not wait for it. Returns false when it could not start.
bool OpenUrlWithDesktop(const std::string& url);

}  // namespace dotwander
