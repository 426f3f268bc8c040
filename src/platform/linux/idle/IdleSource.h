// Where a Linux desktop's idle time comes from: the X server today, a
// Wayland compositor's idle notifications beside it. The idle system waits
// on the source's descriptor together with its other events.
#pragma once

#include <cstdint>

#include "idle/IdleSystem.h"

namespace dotwander {

class IdleSource {
 public:
  enum class Readable {
    Nothing,      // events that change nothing
    IdleReached,  // the idle time of the last WatchForIdle was reached
    Lost,         // the connection to the desktop is gone
  };

  virtual ~IdleSource() = default;
  // Becomes readable when the source has something to say.
  virtual int FileDescriptor() const = 0;
  // See IdleSystem::WatchForIdle.
  virtual void WatchForIdle(std::uint32_t milliseconds, IdleCountStart start) = 0;
  // See IdleSystem::Inhibited.
  virtual bool Inhibited() = 0;
  // Handles everything that has arrived (call before waiting, too: replies
  // may have brought events along).
  virtual Readable HandleArrived() = 0;
};

}  // namespace dotwander
