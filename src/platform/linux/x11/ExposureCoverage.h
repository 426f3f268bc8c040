// Whether an exposure of a ladybug window is already painted over. The X
// server stamps each event with the sequence number of the last request of
// ours it had carried out when it made the event, and a put of the whole
// frame paints every pixel of the window that shows. An exposure made before
// the server reached our latest put is covered by that put; painting again
// for it would send the frame twice. Without a compositing manager every new
// pixel of a ladybug's outline comes back as an exposure, for every step.
#pragma once

#include <cstdint>

namespace dotwander {

class ExposureCoverage {
 public:
  // A put of the whole frame went out as request `sequence`.
  void Painted(std::uint32_t sequence) {
    painted_ = sequence;
    known_ = true;
  }
  // The window lost its pixels (unmapped): no put covers what comes next.
  void Forget() { known_ = false; }

  // Sequence numbers are the low 32 bits of a count that wraps; those of
  // one connection lie within half the range of each other.
  bool Covers(std::uint32_t eventSequence) const {
    return known_ && static_cast<std::int32_t>(eventSequence - painted_) < 0;
  }

 private:
  std::uint32_t painted_ = 0;
  bool known_ = false;
};

}  // namespace dotwander
