#include "ladybug/ExtendedNumber.h"

#include <bit>
#include <cmath>
#include <utility>

namespace dotwander {
namespace {

// An unsigned 128-bit integer, in two words, with what the sum needs.
struct Wide {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  static Wide ShiftedLeft(std::uint64_t value, int by) {  // 0 < by < 64
    return {value >> (64 - by), value << by};
  }
  bool IsZero() const { return high == 0 && low == 0; }
  int TopBit() const {  // the highest set bit's index; not for zero
    return high != 0 ? 127 - std::countl_zero(high) : 63 - std::countl_zero(low);
  }
  // Shifts right by `by` bits; bits shifted out set the lowest bit, which
  // keeps a rounding that looks only at the bits above them exact.
  Wide ShiftedRightSticky(int by) const {
    if (by == 0) return *this;
    if (by >= 128) return {0, IsZero() ? 0U : 1U};
    Wide out;
    std::uint64_t lost = 0;
    if (by >= 64) {
      out.low = by == 64 ? high : high >> (by - 64);
      lost = low | (by == 64 ? 0 : high << (128 - by));
    } else {
      out.high = high >> by;
      out.low = (low >> by) | (high << (64 - by));
      lost = low << (64 - by);
    }
    if (lost != 0) out.low |= 1U;
    return out;
  }
  std::uint64_t LowBits(int count) const {  // 0 < count < 64
    return low & ((std::uint64_t{1} << count) - 1);
  }
  friend Wide operator+(Wide a, Wide b) {
    const std::uint64_t low = a.low + b.low;
    return {a.high + b.high + (low < a.low ? 1U : 0U), low};
  }
  friend Wide operator-(Wide a, Wide b) {  // a >= b
    return {a.high - b.high - (a.low < b.low ? 1U : 0U), a.low - b.low};
  }
};

bool MagnitudeBelow(const ExtendedNumber& a, const ExtendedNumber& b) {
  if (a.significand == 0 || b.significand == 0) return a.significand < b.significand;
  return a.exponent != b.exponent ? a.exponent < b.exponent : a.significand < b.significand;
}

// Rounding to nearest with halves to even: whether `kept` must go up by one
// when `droppedBits` were cut off below it and `half` is half its unit.
bool RoundsUp(std::uint64_t kept, std::uint64_t droppedBits, std::uint64_t half) {
  return droppedBits > half || (droppedBits == half && (kept & 1U) != 0);
}

// The exact sum of two extended numbers, rounded to the extended format.
ExtendedNumber Add(ExtendedNumber a, ExtendedNumber b) {
  if (MagnitudeBelow(a, b)) std::swap(a, b);
  if (b.significand == 0) {
    // x + 0 is x; only -0 + -0 keeps the sign of a zero.
    if (a.significand == 0) a.negative = a.negative && b.negative;
    return a;
  }
  // 62 spare bits below each significand hold everything that can matter
  // to the rounding; what falls below them only counts as "not exact".
  constexpr int kSpare = 62;
  const Wide larger = Wide::ShiftedLeft(a.significand, kSpare);
  const Wide smaller =
      Wide::ShiftedLeft(b.significand, kSpare).ShiftedRightSticky(a.exponent - b.exponent);
  const Wide sum = a.negative == b.negative ? larger + smaller : larger - smaller;
  if (sum.IsZero()) return {};  // an exact cancellation is +0 when rounding to nearest
  // The sum is below 2^127, so at most 63 bits fall below the significand.
  const int shift = sum.TopBit() - 63;
  ExtendedNumber result{a.negative, 0, a.exponent - kSpare + shift};
  if (shift <= 0) {
    result.significand = sum.low << -shift;  // exact: nothing is dropped
    return result;
  }
  std::uint64_t significand = (sum.low >> shift) | (sum.high << (64 - shift));
  if (RoundsUp(significand, sum.LowBits(shift), std::uint64_t{1} << (shift - 1)) &&
      ++significand == 0) {
    significand = std::uint64_t{1} << 63;
    ++result.exponent;
  }
  result.significand = significand;
  return result;
}

}  // namespace

ExtendedNumber ToExtended(double value) {
  if (value == 0) return {std::signbit(value), 0, 0};
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
  // 53 bits at most, so the scaled fraction is a whole number below 2^64.
  return {value < 0, static_cast<std::uint64_t>(std::ldexp(fraction, 64)), exponent - 64};
}

double ToDouble(ExtendedNumber value) {
  if (value.significand == 0) return value.negative ? -0.0 : 0.0;
  constexpr int kDropped = 64 - 53;
  std::uint64_t significand = value.significand >> kDropped;
  int exponent = value.exponent + kDropped;
  const std::uint64_t dropped = value.significand & ((std::uint64_t{1} << kDropped) - 1);
  if (RoundsUp(significand, dropped, std::uint64_t{1} << (kDropped - 1)) &&
      ++significand == std::uint64_t{1} << 53) {
    significand >>= 1;
    ++exponent;
  }
  // Below 2^53, so the conversion is exact, and so is the scaling.
  const double magnitude = std::ldexp(static_cast<double>(significand), exponent);
  return value.negative ? -magnitude : magnitude;
}

double AddExtended(double position, ExtendedNumber step) {
  return ToDouble(Add(ToExtended(position), step));
}

}  // namespace dotwander
