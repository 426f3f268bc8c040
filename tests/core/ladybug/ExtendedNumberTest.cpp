// The portable extended-precision sum against the x87 itself, and decimal
// constants against their exact nearest values.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "ladybug/ExtendedNumber.h"
#include "ladybug/StepTable.h"

namespace dotwander {
namespace {

// Worked out with exact rational arithmetic.
TEST(ExtendedNumber, DecimalsBecomeTheirNearestExtendedNumbers) {
  struct Case {
    ExtendedNumber parsed;
    ExtendedNumber exact;
  };
  const Case cases[] = {
      {ExtendedFromDecimal("2.2"), {false, 0x8CCCCCCCCCCCCCCDULL, -62}},   // rounds up
      {ExtendedFromDecimal("+0.9"), {false, 0xE666666666666666ULL, -64}},  // rounds down
      {ExtendedFromDecimal("-1.17"), {true, 0x95C28F5C28F5C28FULL, -63}},
      {ExtendedFromDecimal("-0.225"), {true, 0xE666666666666666ULL, -66}},
      {ExtendedFromDecimal("0.72"), {false, 0xB851EB851EB851ECULL, -64}},
      {ExtendedFromDecimal("2.25"), {false, 0x9000000000000000ULL, -62}},  // exact
      {ExtendedFromDecimal("-2.0"), {true, 0x8000000000000000ULL, -62}},
      {ExtendedFromDecimal("0"), {false, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.parsed, c.exact) << std::hex << c.parsed.significand << "p" << std::dec
                                 << c.parsed.exponent;
  }
}

TEST(ExtendedNumber, DoublesConvertExactlyBothWays) {
  for (double value : {0.0, -0.0, 1.0, -2.5, 0.1, 1e300, -4.9e-324, DBL_MAX, 511.75}) {
    const double back = ToDouble(ToExtended(value));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << value;
  }
}

#if LDBL_MANT_DIG == 64

long double Hardware(ExtendedNumber value) {
  const long double magnitude =
      std::ldexp(static_cast<long double>(value.significand), value.exponent);
  return value.negative ? -magnitude : magnitude;
}

double HardwareSum(double position, ExtendedNumber step) {
  return static_cast<double>(static_cast<long double>(position) + Hardware(step));
}

void ExpectSameAsHardware(double position, ExtendedNumber step) {
  const double portable = AddExtended(position, step);
  const double hardware = HardwareSum(position, step);
  ASSERT_EQ(std::bit_cast<std::uint64_t>(portable), std::bit_cast<std::uint64_t>(hardware))
      << std::hexfloat << position << " + " << Hardware(step) << ": " << portable << " against "
      << hardware;
}

// Positions a ladybug can have and some it cannot, chosen where a sum is
// hard to get right: both signs, whole and half pixels, just below and
// above powers of two (a carry or a borrow moves the exponent), very small
// and very large magnitudes, and random bits in between.
std::vector<double> HardPositions() {
  std::vector<double> positions = {0.0, -0.0, 0.5, -0.5, 3.0, -5.0, 1919.0, 1079.5, 65535.0};
  for (int power = -60; power <= 60; ++power) {
    const double edge = std::ldexp(1.0, power);
    for (double p : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 2 * edge), edge - 2.5,
                     edge + 0.25}) {
      positions.push_back(p);
      positions.push_back(-p);
    }
  }
  std::mt19937_64 bits(1216);
  for (int i = 0; i < 20'000; ++i) {
    const double unit = static_cast<double>(bits() >> 11) / 9007199254740992.0;  // [0, 1)
    const int scale = static_cast<int>(bits() % 24) - 8;                         // 2^-8 .. 2^15
    positions.push_back(std::ldexp(unit, scale) * ((bits() & 1) != 0 ? -1 : 1));
  }
  return positions;
}

TEST(AddExtended, EqualsTheX87ForEveryStepOnHardPositions) {
  const std::vector<double> positions = HardPositions();
  for (const StepTableRow& row : StepTable) {
    for (const StepVector& step : {row.big, row.small}) {
      for (const double position : positions) {
        ExpectSameAsHardware(position, step.dx);
        ExpectSameAsHardware(position, step.dy);
      }
    }
  }
}

// Sums whose exact value lies just off a point halfway between two doubles:
// rounded to the extended format first, they land on the halfway point and
// go to the even neighbour, which is where rounding twice and rounding once
// part. Built around positions of several magnitudes, with both signs, from
// steps whose low bits sit below the extended unit of the sum.
TEST(AddExtended, EqualsTheX87WhereRoundingTwiceDiffersFromRoundingOnce) {
  std::mt19937_64 bits(31);
  int partedFromOnce = 0;
  for (int i = 0; i < 4000; ++i) {
    const int binade = static_cast<int>(bits() % 20);  // positions in [2^binade, 2^(binade+1))
    const double position =
        std::ldexp(1.0 + static_cast<double>(bits() >> 12) / 4503599627370496.0, binade);
    // The sum's double unit is 2^(binade-52), its extended unit 2^(binade-63).
    // step = k double units + half a double unit + j/2048 extended units.
    const std::uint64_t k = (std::uint64_t{1} << 41) + (bits() >> 24);
    std::int64_t j = static_cast<std::int64_t>(bits() % 2047) - 1023;
    if (j == 0) j = 1;
    const std::uint64_t significand =
        ((k * 2048 + 1024) * 2048) + static_cast<std::uint64_t>(j);  // in [2^63, 2^64)
    const ExtendedNumber step{false, significand, binade - 63 - 11};
    for (const double sign : {1.0, -1.0}) {
      ExtendedNumber signedStep = step;
      signedStep.negative = sign < 0;
      ExpectSameAsHardware(sign * position, signedStep);
      // Rounded once, the sum would go the way j points; rounded twice it
      // goes to the even neighbour, so the two part about half the time.
      const double once = sign * position + sign * std::ldexp(static_cast<double>(k), binade - 52);
      const double twice = AddExtended(sign * position, signedStep);
      const double up = std::nextafter(once, sign * INFINITY);
      if (twice != (j > 0 ? up : once)) ++partedFromOnce;
    }
  }
  EXPECT_GT(partedFromOnce, 1000) << "the cases do not part the two roundings";
}

// Extended steps of every size against random positions.
TEST(AddExtended, EqualsTheX87ForRandomStepsAndPositions) {
  std::mt19937_64 bits(64);
  for (int i = 0; i < 200'000; ++i) {
    const ExtendedNumber step{(bits() & 1) != 0, bits() | (std::uint64_t{1} << 63),
                              static_cast<int>(bits() % 80) - 100};
    const double position =
        std::ldexp(static_cast<double>(bits() >> 11), static_cast<int>(bits() % 80) - 80) *
        ((bits() & 1) != 0 ? -1 : 1);
    ExpectSameAsHardware(position, step);
  }
}

#endif

}  // namespace
}  // namespace dotwander
