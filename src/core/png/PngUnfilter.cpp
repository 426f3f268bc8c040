/*
 * Undoes the PNG row filters in place, turning stored differences back into samples. UnfilterRows
 * picks the code for the pixel size, and UnfilterRowsOf then goes down the rows, choosing a
 * function by each row's filter-type byte. Rows must be handled from top to bottom, because a
 * filter may read the finished row above as well as finished pixels to the left. The top row has
 * its own table of functions, since nothing lies above it.
 */
#include "png/PngUnfilter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dotwander {
namespace {

using RowUnfilter = void (*)(std::uint8_t* row, const std::uint8_t* previous, std::size_t length);

// Copies through memcpy because samples start one byte after the filter type and are often
// unaligned. The machine's byte order does not matter, as the word helpers treat each byte alone.
std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void Store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, sizeof v); }
std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void Store64(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }

// Byte-wise sums and averages within a machine word: no carry crosses from
// one byte into the next, so four (or eight) samples go in one operation.
template <typename Word>
constexpr Word Repeat(std::uint8_t byte) {
  // For 32 bits, ~0 / 0xff is 0x01010101, so byte 0x7f gives 0x7f7f7f7f.
  return static_cast<Word>(~Word{0} / 0xff * byte);
}
template <typename Word>
Word AddBytes(Word x, Word y) {
  constexpr Word kLow7 = Repeat<Word>(0x7f);
  constexpr Word kHigh = Repeat<Word>(0x80);
  // Adds the low seven bits, whose carry stops at bit 7, then puts in the top bits by XOR, which
  // drops their carry. For 0xf0 + 0x20: 0x70 + 0x20 = 0x90, and flipping 0x80 gives 0x10, the sum
  // modulo 256.
  return ((x & kLow7) + (y & kLow7)) ^ ((x ^ y) & kHigh);
}
template <typename Word>
Word AverageBytesDown(Word x, Word y) {
  // Shared bits count in full and differing bits by half. For 7 and 4 that is 4 + (3 & 0xfe) / 2 =
  // 5, rounded down as PNG requires. The 0xfe mask keeps a low bit from shifting into the byte
  // below.
  return (x & y) + (((x ^ y) & Repeat<Word>(0xfe)) >> 1);
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c; that estimate
// differs from a by b - c and from b by a - c. For a = 10, b = 20, c = 12 the distances are 8, 2
// and 6, so b wins. Ties go to a, then b, and must keep that order to match the encoder.
int PaethPredictor(int a, int b, int c) {
  const int p = b - c;
  const int q = a - c;
  const int pa = p < 0 ? -p : p;
  const int pb = q < 0 ? -q : q;
  const int pc = (p + q) < 0 ? -(p + q) : p + q;
  const int bOrC = pb <= pc ? b : c;
  return (pa <= pb && pa <= pc) ? a : bOrC;
}

void UnfilterNone(std::uint8_t*, const std::uint8_t*, std::size_t) {}

// The first pixel has nothing to its left and stays as it is. The 4-byte version carries the
// finished pixel in a word instead of reading it back, and needs a length that is a multiple of 4.
template <int Bpp>
void UnfilterSub(std::uint8_t* row, const std::uint8_t*, std::size_t length) {
  if constexpr (Bpp == 4) {
    std::uint32_t left = 0;
    for (std::size_t i = 0; i < length; i += 4) {
      left = AddBytes(Load32(row + i), left);
      Store32(row + i, left);
    }
  } else {
    for (std::size_t i = Bpp; i < length; ++i)
      row[i] = static_cast<std::uint8_t>(row[i] + row[i - Bpp]);
  }
}

void UnfilterUp(std::uint8_t* row, const std::uint8_t* previous, std::size_t length) {
  std::size_t i = 0;
  // No byte depends on another in the same row, so eight go at once. A row of 43 bytes takes five
  // words and then three single bytes.
  for (; i + 8 <= length; i += 8) Store64(row + i, AddBytes(Load64(row + i), Load64(previous + i)));
  for (; i < length; ++i) row[i] = static_cast<std::uint8_t>(row[i] + previous[i]);
}

template <int Bpp>
void UnfilterAverage(std::uint8_t* row, const std::uint8_t* previous, std::size_t length) {
  if constexpr (Bpp == 4) {
    std::uint32_t left = 0;
    for (std::size_t i = 0; i < length; i += 4) {
      left = AddBytes(Load32(row + i), AverageBytesDown(left, Load32(previous + i)));
      Store32(row + i, left);
    }
  } else {
    for (std::size_t i = 0; i < Bpp; ++i)
      row[i] = static_cast<std::uint8_t>(row[i] + (previous[i] >> 1));
    for (std::size_t i = Bpp; i < length; ++i) {
      // The sum is formed as int and keeps its ninth bit: 200 and 100 average to 150.
      // AverageBytesDown reaches the same result without a wider type.
      row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - Bpp] + previous[i]) >> 1));
    }
  }
}

// The top row averages with a row of zeros.
template <int Bpp>
void UnfilterAverageTop(std::uint8_t* row, const std::uint8_t*, std::size_t length) {
  for (std::size_t i = Bpp; i < length; ++i) {
    row[i] = static_cast<std::uint8_t>(row[i] + (row[i - Bpp] >> 1));
  }
}

template <int Bpp>
void UnfilterPaeth(std::uint8_t* row, const std::uint8_t* previous, std::size_t length) {
  // The first pixel has no left neighbours, so the predictor is the one above.
  for (std::size_t i = 0; i < Bpp; ++i) row[i] = static_cast<std::uint8_t>(row[i] + previous[i]);
  for (std::size_t i = Bpp; i < length; ++i) {
    row[i] = static_cast<std::uint8_t>(
        row[i] + PaethPredictor(row[i - Bpp], previous[i], previous[i - Bpp]));
  }
}

#if defined(__SSE2__)
// Four samples of one pixel at a time in 16-bit lanes; the pixels stay a
// chain, but the comparisons of each pixel run side by side.
template <>
void UnfilterPaeth<4>(std::uint8_t* row, const std::uint8_t* previous, std::size_t length) {
  // Samples are widened to 16 bits because the differences below are signed and reach 510 in size.
  const __m128i zero = _mm_setzero_si128();
  const __m128i lowByte = _mm_set1_epi16(0xff);
  __m128i left = zero;
  __m128i upperLeft = zero;
  for (std::size_t i = 0; i < length; i += 4) {
    const __m128i above =
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(Load32(previous + i))), zero);
    const __m128i filtered =
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(Load32(row + i))), zero);
    const __m128i p = _mm_sub_epi16(above, upperLeft);
    const __m128i q = _mm_sub_epi16(left, upperLeft);
    const __m128i pq = _mm_add_epi16(p, q);
    // The larger of x and -x is the absolute value; SSE2 has no instruction for it.
    const __m128i pa = _mm_max_epi16(p, _mm_sub_epi16(zero, p));
    const __m128i pb = _mm_max_epi16(q, _mm_sub_epi16(zero, q));
    const __m128i pc = _mm_max_epi16(pq, _mm_sub_epi16(zero, pq));
    const __m128i smallest = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
    // A lane may match several distances. Applying takeA after takeB gives ties to left, then
    // above, as in PaethPredictor.
    const __m128i takeB = _mm_cmpeq_epi16(pb, smallest);
    const __m128i takeA = _mm_cmpeq_epi16(pa, smallest);
    __m128i predicted =
        _mm_or_si128(_mm_and_si128(takeB, above), _mm_andnot_si128(takeB, upperLeft));
    predicted = _mm_or_si128(_mm_and_si128(takeA, left), _mm_andnot_si128(takeA, predicted));
    // Wraps the sum modulo 256 before packing, which would otherwise saturate: 300 has to become
    // 44, not 255.
    left = _mm_and_si128(_mm_add_epi16(predicted, filtered), lowByte);
    Store32(row + i, static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(left, left))));
    upperLeft = above;
  }
}
#endif

template <int Bpp>
struct UnfilterSet {
  // Indexed by the filter-type byte, so the order None, Sub, Up, Average, Paeth is fixed by the
  // format in both tables.
  static constexpr RowUnfilter kInner[5] = {UnfilterNone, UnfilterSub<Bpp>, UnfilterUp,
                                            UnfilterAverage<Bpp>, UnfilterPaeth<Bpp>};
  // With a row of zeros above, Up changes nothing and Paeth predicts from
  // the left, as Sub does.
  static constexpr RowUnfilter kTop[5] = {UnfilterNone, UnfilterSub<Bpp>, UnfilterNone,
                                          UnfilterAverageTop<Bpp>, UnfilterSub<Bpp>};
};

template <int Bpp>
long UnfilterRowsOf(std::uint8_t* data, std::size_t rowBytes, std::size_t rows) {
  const std::size_t stride = rowBytes + 1;
  const std::uint8_t* previous = nullptr;
  for (std::size_t y = 0; y < rows; ++y) {
    std::uint8_t* row = data + y * stride;
    const std::uint8_t filterType = row[0];
    // Guards the table lookup. Rows above are already unfiltered by now, while this one and those
    // below are untouched.
    if (filterType > 4) return static_cast<long>(y);
    // previous is null only for the top row, and the functions in kTop do not read it.
    const RowUnfilter unfilter =
        previous ? UnfilterSet<Bpp>::kInner[filterType] : UnfilterSet<Bpp>::kTop[filterType];
    unfilter(row + 1, previous, rowBytes);
    previous = row + 1;
  }
  return -1;
}

}  // namespace

// Returns -1 when all rows are done, or else the index of the first row with an unknown filter
// type. rowBytes leaves out the filter-type byte and must be a multiple of bytesPerPixel; any
// pixel size other than 1, 2 or 3 is handled as 4.
long UnfilterRows(std::uint8_t* data, std::size_t rowBytes, std::size_t rows, int bytesPerPixel) {
  switch (bytesPerPixel) {
    case 1:
      return UnfilterRowsOf<1>(data, rowBytes, rows);
    case 2:
      return UnfilterRowsOf<2>(data, rowBytes, rows);
    case 3:
      return UnfilterRowsOf<3>(data, rowBytes, rows);
    default:
      return UnfilterRowsOf<4>(data, rowBytes, rows);
  }
}

}  // namespace dotwander
