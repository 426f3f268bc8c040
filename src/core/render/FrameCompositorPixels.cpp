#include "render/FrameCompositorPixels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dotwander {
namespace {

// Step 3: (s * a + (255 - a) * v + 255) div 256, a being the shade's alpha.
unsigned Shade(unsigned value, unsigned shadeValue, unsigned shadeAlpha) {
  return (shadeValue * shadeAlpha + (255 - shadeAlpha) * value + 255) / 256;
}

// Step 6: a * v div 255.
unsigned Premultiply(unsigned value, unsigned alpha) { return alpha * value / 255; }

template <bool Shaded>
void ComposeByPixel(const std::uint8_t* rgba, const std::uint8_t* shade, int count,
                    std::uint8_t* bgra) {
  for (int x = 0; x < count; ++x, rgba += 4, bgra += 4) {
    unsigned red = rgba[0], green = rgba[1], blue = rgba[2];
    const unsigned alpha = rgba[3];
    if constexpr (Shaded) {
      red = Shade(red, shade[0], shade[3]);
      green = Shade(green, shade[1], shade[3]);
      blue = Shade(blue, shade[2], shade[3]);
      shade += 4;
    }
    bgra[0] = static_cast<std::uint8_t>(Premultiply(blue, alpha));
    bgra[1] = static_cast<std::uint8_t>(Premultiply(green, alpha));
    bgra[2] = static_cast<std::uint8_t>(Premultiply(red, alpha));
    bgra[3] = static_cast<std::uint8_t>(alpha);
  }
}

#if defined(__SSE2__)
// Two pixels per 16-bit vector; every intermediate fits 16 bits unsigned:
// s * a + (255 - a) * v + 255 <= 255 * 256, and a * v <= 255 * 255.
template <bool Shaded>
__m128i ComposeTwoPixels(__m128i pixels, __m128i shade) {
  const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  constexpr int kAlphaEverywhere = 0xff;  // _MM_SHUFFLE(3, 3, 3, 3)
  if constexpr (Shaded) {
    // The alpha lane is multiplied by 256 and shifted back: it stays as is.
    const __m128i shadeAlpha =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(shade, kAlphaEverywhere), kAlphaEverywhere);
    const __m128i keep =
        _mm_or_si128(_mm_and_si128(_mm_sub_epi16(_mm_set1_epi16(255), shadeAlpha), colourLanes),
                     _mm_set_epi16(256, 0, 0, 0, 256, 0, 0, 0));
    const __m128i add = _mm_and_si128(
        _mm_add_epi16(_mm_mullo_epi16(shade, shadeAlpha), _mm_set1_epi16(255)), colourLanes);
    pixels = _mm_srli_epi16(_mm_add_epi16(add, _mm_mullo_epi16(keep, pixels)), 8);
  }
  // The alpha lane is multiplied by 255 and divided by 255: it stays as is.
  const __m128i alpha =
      _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels, kAlphaEverywhere), kAlphaEverywhere);
  const __m128i factor =
      _mm_or_si128(_mm_and_si128(alpha, colourLanes), _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
  const __m128i product = _mm_mullo_epi16(pixels, factor);
  // t div 255 == (t * 0x8081) div 2^23 for every 16-bit t.
  const __m128i quotient =
      _mm_srli_epi16(_mm_mulhi_epu16(product, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
  constexpr int kSwapRedBlue = 0xc6;  // _MM_SHUFFLE(3, 0, 1, 2)
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(quotient, kSwapRedBlue), kSwapRedBlue);
}

template <bool Shaded>
void ComposeFourPixels(const std::uint8_t* rgba, const std::uint8_t* shade, std::uint8_t* bgra) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba));
  // About half the groups of a frame lie wholly outside the insect, and a
  // pixel with alpha 0 premultiplies to all zeros whatever its shade.
  const __m128i alphaBytes = _mm_and_si128(pixels, _mm_set1_epi32(static_cast<int>(0xff000000u)));
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphaBytes, zero)) == 0xffff) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgra), zero);
    return;
  }
  __m128i shadeLow = zero;
  __m128i shadeHigh = zero;
  if constexpr (Shaded) {
    const __m128i shadePixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shade));
    shadeLow = _mm_unpacklo_epi8(shadePixels, zero);
    shadeHigh = _mm_unpackhi_epi8(shadePixels, zero);
  }
  const __m128i low = ComposeTwoPixels<Shaded>(_mm_unpacklo_epi8(pixels, zero), shadeLow);
  const __m128i high = ComposeTwoPixels<Shaded>(_mm_unpackhi_epi8(pixels, zero), shadeHigh);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bgra), _mm_packus_epi16(low, high));
}

// A run whose length is not a multiple of four ends with a group that
// overlaps the one before: the same input gives the same output twice.
template <bool Shaded>
void ComposeRun(const std::uint8_t* rgba, const std::uint8_t* shade, int count,
                std::uint8_t* bgra) {
  if (count < 4) {
    ComposeByPixel<Shaded>(rgba, shade, count, bgra);
    return;
  }
  for (int x = 0;; x += 4) {
    if (x > count - 4) x = count - 4;
    const std::size_t at = static_cast<std::size_t>(x) * 4;
    ComposeFourPixels<Shaded>(rgba + at, Shaded ? shade + at : nullptr, bgra + at);
    if (x == count - 4) break;
  }
}
#else
template <bool Shaded>
void ComposeRun(const std::uint8_t* rgba, const std::uint8_t* shade, int count,
                std::uint8_t* bgra) {
  ComposeByPixel<Shaded>(rgba, shade, count, bgra);
}
#endif

}  // namespace

void ComposeRow(const std::uint8_t* rgba, const std::uint8_t* shadeRgba, int shadedCount, int width,
                std::uint8_t* bgra) {
  if (!shadeRgba) shadedCount = 0;
  if (shadedCount > 0) ComposeRun<true>(rgba, shadeRgba, shadedCount, bgra);
  const std::size_t at = static_cast<std::size_t>(shadedCount) * 4;
  ComposeRun<false>(rgba + at, nullptr, width - shadedCount, bgra + at);
}

void ComposeRowByPixel(const std::uint8_t* rgba, const std::uint8_t* shadeRgba, int shadedCount,
                       int width, std::uint8_t* bgra) {
  if (!shadeRgba) shadedCount = 0;
  ComposeByPixel<true>(rgba, shadeRgba, shadedCount, bgra);
  const std::size_t at = static_cast<std::size_t>(shadedCount) * 4;
  ComposeByPixel<false>(rgba + at, nullptr, width - shadedCount, bgra + at);
}

}  // namespace dotwander
