// The process-wide random generator, injected so that tests can script the
// draws and check their order.
#pragma once

#include <random>

namespace dotwander {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A uniform integer in [0, n); n is at least 1.
  virtual int Random(int n) = 0;
  // Reseeds the generator from a high-resolution clock.
  virtual void Reseed() = 0;
};

class SystemRandom final : public RandomSource {
 public:
  SystemRandom();
  int Random(int n) override;
  void Reseed() override;

 private:
  std::mt19937 engine_;
};

}  // namespace dotwander
