// The idle watcher: waits until the user has been idle long enough, runs
// the screen saver until the user comes back, and again, until it is asked
// to end. It decides; the IdleSystem carries out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "idle/IdleSystem.h"

namespace dotwander {

// How often an inhibition that has no end event is looked at again: at
// most this, sooner for a shorter idle time.
inline constexpr std::uint32_t kLongestInhibitionCheckMilliseconds = 10'000;

class IdleWatcher {
 public:
  IdleWatcher(IdleSystem& system, std::uint32_t idleMilliseconds);

  // Watches until the end and returns the process's exit code: 0 after an
  // end request, 1 when another watcher runs or on any failure (a message
  // on standard error says which).
  int Run();

 private:
  enum class State {
    Watching,   // waiting for the idle time
    Inhibited,  // idle long enough, but something keeps screen savers away
    Running,    // run mode's process shows the ladybugs
    Ending,     // asked to end; waiting for run mode to save and end
  };

  // Each returns the exit code when the watcher ends with this event.
  std::optional<int> OnIdleReached();
  std::optional<int> OnInhibitionCheckDue();
  std::optional<int> OnRunModeEnded(const IdleEvent& event);
  std::optional<int> OnEndRequested();
  int Fail(const std::string& reason);
  std::uint32_t InhibitionCheckInterval() const;

  IdleSystem& system_;
  std::uint32_t idleMilliseconds_;
  State state_ = State::Watching;
};

}  // namespace dotwander
