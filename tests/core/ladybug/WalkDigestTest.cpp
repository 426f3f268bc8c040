// Ladybugs walk along the same paths on every machine: a long walk of
// several ladybugs, its positions folded into one digest that was computed
// once on amd64, where the steps were added by the x87 itself.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "app/Application.h"
#include "fake/FakePlatform.h"
#include "ladybug/Ladybug.h"
#include "ladybug/RandomSource.h"

namespace dotwander {
namespace {

// The same numbers everywhere (splitmix64), unlike the standard library's
// distributions, which each library may implement in its own way.
class PortableRandom final : public RandomSource {
 public:
  int Random(int n) override {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<int>(z % static_cast<std::uint64_t>(n));
  }
  void Reseed() override {}

 private:
  std::uint64_t state_ = 20261216;
};

// FNV-1a over the bits of each position.
class Digest {
 public:
  void Add(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 64; i += 8) {
      hash_ = (hash_ ^ ((bits >> i) & 0xFF)) * 0x100000001B3ULL;
    }
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

TEST(WalkDigest, EightLadybugsWalkTheSamePathsOnEveryMachine) {
  fake::FakePlatform platform;
  // Small, so that the walk meets every edge many times.
  platform.screen = {800, 600};
  platform.workArea = {800, 560};
  PortableRandom random;
  Application app(platform, random);
  std::vector<Ladybug*> ladybugs;
  for (int i = 0; i < 8; ++i) ladybugs.push_back(&app.CreateLadybug());

  Digest digest;
  std::int64_t positions = 0;
  // Three virtual minutes, looked at every 10 ms: every step of every ladybug.
  for (int tick = 0; tick < 18'000; ++tick) {
    platform.Advance(10);
    for (const Ladybug* ladybug : ladybugs) {
      digest.Add(ladybug->PosX());
      digest.Add(ladybug->PosY());
      positions += 2;
    }
  }
  ASSERT_EQ(positions, 288'000);
  EXPECT_EQ(digest.Value(), 0xCDCE0605DFC87537ULL) << std::hex << digest.Value();
}

}  // namespace
}  // namespace dotwander
