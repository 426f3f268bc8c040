// The lock that lets one idle watcher run per desktop session: a file in
// the user's runtime folder, locked with flock(), so that the kernel
// releases it however the holder ends, killed included.
#pragma once

#include <string>

#include "idle/IdleSystem.h"

namespace dotwander {

// The runtime folder: $XDG_RUNTIME_DIR, or, where a login left it unset
// (su, some ssh sessions), /run/user/UID when that is the user's own
// private folder, the one the session's variable names. Empty, with the
// reason in `error`, otherwise: a lock elsewhere could not keep a second
// watcher of the same session away.
std::string RuntimeFolder(std::string& error);

// Takes $runtime/dotwander-idle-SESSION.lock without waiting. The
// descriptor stays open (and the lock held) until the process ends; it is
// not handed to the programs the process starts.
SessionLockOutcome TakeSessionLockFile(const std::string& session);

}  // namespace dotwander
