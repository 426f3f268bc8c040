// The random answers that make one ladybug's creation and first run come
// out as a test wants them, in the order the creation draws them.
#pragma once

#include "ScriptedRandom.h"

namespace dotwander::fake {

struct LadybugScript {
  bool small = false;
  int nameNumber = 0;  // Random(9999)
  bool slow = false;   // 30 ms instead of 20 ms per step
  int shade = 0;       // 0 none, 1 BLACK1, 2 BLACK2
  int heading = 1;     // 1 to 15
  int steps = 10;      // 10 to 109
  int turn = 0;        // -1, 0 or +1 from the heading
  bool longPause = false;
  int pause = 1;  // 1 to 1000, or 1000 to 5999 when long
};

inline void QueueCreation(ScriptedRandom& random, const LadybugScript& ladybug) {
  random.Queue({ladybug.small ? 0 : 1, ladybug.nameNumber, ladybug.slow ? 1 : 0, ladybug.shade,
                ladybug.heading - 1, ladybug.steps - 10, ladybug.turn + 1,
                ladybug.longPause ? 0 : 1,
                ladybug.longPause ? ladybug.pause - 1000 : ladybug.pause - 1});
}

// The answers of a NewRun: without a new heading when `heading` is 0.
inline void QueueRun(ScriptedRandom& random, int heading, int steps, int turn, int pause) {
  if (heading > 0) random.Queue({heading - 1});
  const bool longPause = pause > 1000;
  random.Queue({steps - 10, turn + 1, longPause ? 0 : 1, longPause ? pause - 1000 : pause - 1});
}

}  // namespace dotwander::fake
