/*
 * Checks which exposures a put makes needless, by comparing their 32-bit counts in wrapping order.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "x11/ExposureCoverage.h"

namespace dotwander {
namespace {

TEST(ExposureCoverage, OnlyExposuresMadeBeforeTheLatestPutAreCovered) {
  struct Case {
    std::uint32_t painted;
    std::uint32_t event;
    bool covered;
  };
  // In that order 5 lies 21 counts after 0xfffffff0, so a plain less-than would get both wrapped
  // rows wrong.
  const Case cases[] = {
      {1000, 999, true},       {1000, 1000, false},     // made after the put was carried out
      {1000, 1001, false},     {5, 0xfffffff0u, true},  // the count wrapped between event and put
      {0xfffffff0u, 5, false},
  };
  for (const Case& c : cases) {
    ExposureCoverage coverage;
    coverage.Painted(c.painted);
    EXPECT_EQ(coverage.Covers(c.event), c.covered) << c.painted << " " << c.event;
  }
}

TEST(ExposureCoverage, NothingIsCoveredWithoutAPutOfTheWindowsPixels) {
  ExposureCoverage coverage;
  EXPECT_FALSE(coverage.Covers(0));
  coverage.Painted(1000);
  // Without this call, 999 would still be covered by the put at 1000.
  coverage.Forget();
  EXPECT_FALSE(coverage.Covers(999));
}

}  // namespace
}  // namespace dotwander
