// Turns a sprite frame into the premultiplied image a ladybug window shows.
// All ladybugs share one decoder (PngDecoder) and one working bitmap
// (FrameBitmap); a composition replaces both, and the result is valid until
// the next composition begins.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform.h"
#include "png/PngChunks.h"

namespace dotwander {

class PngDecoder;

// A ladybug's shade overlay (its Shade): empty, or a decoded image whose
// colour is drawn over every frame the ladybug shows. It keeps only its
// samples, not a decoder of its own, since every ladybug has one.
class ShadeOverlay {
 public:
  ShadeOverlay();  // empty: no shade
  ~ShadeOverlay();
  ShadeOverlay(ShadeOverlay&&) noexcept;
  ShadeOverlay& operator=(ShadeOverlay&&) noexcept;
  // Loads the named overlay from the sprite set ("black1", "black2").
  // Throws PngError when the name is unknown or the data is not a valid
  // PNG; the overlay then keeps what it held.
  void Load(std::string_view spriteName);
  // The same from the bytes of a PNG file.
  void LoadPng(std::span<const std::uint8_t> file);
  bool Empty() const;

 private:
  friend FrameImageView ComposeFramePng(std::span<const std::uint8_t>, const ShadeOverlay&,
                                        PngChecksums);
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgba_;  // red, green, blue, alpha; row 0 at the top
};

// Composes `frameName` (a sprite name such as "7_10" or "12_3sml") under
// `shade` with the process-wide PngDecoder and FrameBitmap, and returns a view
// of FrameBitmap. Throws PngError when the frame cannot be loaded; the
// shared objects then keep the frame and image they held.
FrameImageView ComposeFrame(std::string_view frameName, const ShadeOverlay& shade);

// The same for a frame given as the bytes of a PNG file.
FrameImageView ComposeFramePng(std::span<const std::uint8_t> file, const ShadeOverlay& shade,
                               PngChecksums checksums = PngChecksums::Verify);

// The process-wide decoder, holding the frame composed last.
const PngDecoder& SharedPngDecoder();

}  // namespace dotwander
