/*
 * Checks a scripted answer against n only when it is drawn, and records the answer really given.
 */
#include "ScriptedRandom.h"

#include <gtest/gtest.h>

namespace dotwander::fake {

void ScriptedRandom::Queue(std::initializer_list<int> queued) {
  queue_.insert(queue_.end(), queued.begin(), queued.end());
}

int ScriptedRandom::Random(int n) {
  log.push_back("Random(" + std::to_string(n) + ")");
  int answer = 0;
  if (!queue_.empty()) {
    answer = queue_.front();
    queue_.pop_front();
    if (answer < 0 || answer >= n) {
      ADD_FAILURE() << "scripted answer " << answer << " for Random(" << n << ")";
      // The test is already marked failed; 0 lets the caller carry on within its range.
      answer = 0;
    }
  } else if (n > 1) {
    answer = std::uniform_int_distribution<int>(0, n - 1)(fallback_);
  }
  answers.push_back(answer);
  return answer;
}

}  // namespace dotwander::fake
