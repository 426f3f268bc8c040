// A random source that gives scripted answers first and seeded
// pseudo-random ones after, and logs every call in order.
#pragma once

#include <deque>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "ladybug/RandomSource.h"

namespace dotwander::fake {

class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(unsigned seed = 1) : fallback_(seed) {}
  // Queues answers for the next calls of Random(); an answer outside
  // [0, n) fails the running test.
  void Queue(std::initializer_list<int> answers);
  int Random(int n) override;
  void Reseed() override { log.push_back("Reseed"); }

  // "Random(n)" for each draw and "Reseed" for each reseeding, in order.
  std::vector<std::string> log;
  std::vector<int> answers;  // every answer given, in order

  std::size_t Queued() const { return queue_.size(); }

 private:
  std::deque<int> queue_;
  std::mt19937 fallback_;
};

}  // namespace dotwander::fake
