// Numbers of the x87 extended format (a 64-bit significand), held exactly in
// integers, and the one operation the motion needs on them: a double
// position plus an extended step, rounded as the x87 rounds it. Plain
// integer code, so every machine walks its ladybugs along the same paths,
// whatever its long double is.
#pragma once

#include <cstdint>
#include <string_view>

namespace dotwander {

// The value is significand x 2^exponent, negated when `negative`. The
// significand has its top bit set, or is 0 for zero.
struct ExtendedNumber {
  bool negative = false;
  std::uint64_t significand = 0;
  int exponent = 0;
  friend bool operator==(const ExtendedNumber&, const ExtendedNumber&) = default;
};

namespace extended_detail {

// The extended number nearest to numerator / denominator (halves to even),
// for a denominator of at most 2^62. The quotient's bits come out one at a
// time, as in long division, so nothing wider than 64 bits is needed.
constexpr ExtendedNumber Nearest(bool negative, std::uint64_t numerator,
                                 std::uint64_t denominator) {
  if (numerator == 0) return {};
  std::uint64_t whole = numerator / denominator;
  std::uint64_t remainder = numerator % denominator;
  // Bits of the whole part, most significant first, then the fraction's.
  int wholeBits = 0;
  for (std::uint64_t w = whole; w != 0; w >>= 1) ++wholeBits;
  std::uint64_t significand = 0;
  int taken = 0;
  int exponent = wholeBits;  // the weight, as a power of two, of the next bit + 1
  bool roundBit = false;
  auto nextBit = [&]() -> bool {
    if (wholeBits > 0) {
      --wholeBits;
      return ((whole >> wholeBits) & 1U) != 0;
    }
    remainder *= 2;
    const bool bit = remainder >= denominator;
    if (bit) remainder -= denominator;
    return bit;
  };
  while (taken < 64) {
    const bool bit = nextBit();
    --exponent;
    if (taken == 0 && !bit) continue;  // leading zeros of a fraction
    significand = (significand << 1) | (bit ? 1U : 0U);
    ++taken;
  }
  roundBit = nextBit();
  // Sixty-five bits taken cover any 64-bit whole part, so only the
  // fraction can be left.
  const bool sticky = remainder != 0;
  if (roundBit && (sticky || (significand & 1U) != 0)) {
    ++significand;
    if (significand == 0) {  // carried out of the top: 2^64
      significand = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return {negative, significand, exponent};
}

}  // namespace extended_detail

// The extended number nearest to a decimal such as "-2.25" or "+0.9": an
// optional sign, digits, and at most 18 digits after the point. Meant for
// constants; a malformed text stops the compilation of a constexpr use.
consteval ExtendedNumber ExtendedFromDecimal(std::string_view text) {
  bool negative = false;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 1;
  bool afterPoint = false;
  bool anyDigit = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !afterPoint) {
      afterPoint = true;
      continue;
    }
    if (c < '0' || c > '9') throw "not a decimal number";
    numerator = numerator * 10 + static_cast<std::uint64_t>(c - '0');
    if (afterPoint) denominator *= 10;
    anyDigit = true;
  }
  if (!anyDigit || denominator > 1'000'000'000'000'000'000ULL) throw "not a decimal number";
  return extended_detail::Nearest(negative, numerator, denominator);
}

// The double nearest to `value` (halves to even). Exact to the x87 for
// results in the normal range of doubles, which is all the motion meets.
double ToDouble(ExtendedNumber value);

// The exact value of a finite double as an extended number.
ExtendedNumber ToExtended(double value);

// position + step as the x87 computes it with a long double step: the
// exact sum rounded to the extended format, then that rounded to a double,
// each time to nearest with halves to even. `position` is finite.
double AddExtended(double position, ExtendedNumber step);

}  // namespace dotwander
