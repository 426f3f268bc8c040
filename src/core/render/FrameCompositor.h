// Turns a sprite frame into the premultiplied image a ladybug window shows.
// One FrameCompositor serves all the ladybugs of a program: its decoder
// (PngDecoder) and working bitmap (FrameBitmap) are warm from one frame to
// the next, a composition replaces both, and the images of the sprite set's
// frames are kept (ComposedFrameCache) so that each is composed once.
//
// A frame is composed at a density: 1 from the set's own PNG files, 2 and
// 3 from the sheets of those densities (DenseSpriteSheet), each decoded
// the first time a frame of its density is asked for and kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Geometry.h"
#include "png/PngChunks.h"
#include "png/PngDecoder.h"
#include "render/ComposedFrameCache.h"
#include "render/DenseSpriteSheet.h"
#include "render/FrameBitmap.h"
#include "render/FrameResampler.h"
#include "render/SpriteDensity.h"

namespace dotwander {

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
  friend class FrameCompositor;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgba_;  // red, green, blue, alpha; row 0 at the top
  // The sprite set's file it was loaded from, which names it for the
  // compositor's kept frames: every ladybug loads its own copy of a shade.
  const std::uint8_t* sprite_ = nullptr;
  // Its name in the set, in upper case, under which the denser sheets hold
  // it with each pixel replicated; empty when it was loaded from bytes.
  std::string spriteName_;
};

class FrameCompositor {
 public:
  // The kept images of each density take at most this much. The sprite
  // set's 300 frames under the three shades take 4.9 MiB at 1x, so all are
  // kept. At 2x and 3x the frames that repeat a pose share their images,
  // and the whole set takes 11.6 and 26.2 MiB: about half of it and a
  // quarter are kept, the first shown; the others are composed from the
  // decoded sheet on each redraw, which costs a few microseconds, so that
  // 99 ladybugs at 2x stay within 48 MiB. Frames resampled to a
  // fractional scale are kept under half as much again for each scale
  // (9 MiB; ComposedFrameCache::ByteLimitAtScale): all of them at 1.25
  // (4.6 MiB), 1.5 (6.6 MiB) and 1.75 (8.9 MiB), while the frames of the
  // density they are made from are not kept for them.
  static constexpr std::size_t kDefaultCacheBytes = 6 * 1024 * 1024;

  explicit FrameCompositor(std::size_t cacheBytesPerDensity = kDefaultCacheBytes);
  ~FrameCompositor();
  FrameCompositor(const FrameCompositor&) = delete;
  FrameCompositor& operator=(const FrameCompositor&) = delete;

  // Composes `frameName` (a sprite name such as "7_10" or "12_3sml") under
  // `shade` and returns a view of the image, valid until the next
  // composition begins. A frame already composed under the same shade of
  // the sprite set (or none) comes from the cache; otherwise it is decoded
  // afresh, and its checksums are verified the first time this compositor
  // decodes it only.
  // At a density above 1 the frame and the shade are the same names'
  // pictures on that density's sheet, and the image is marked with it.
  // Throws PngError when the frame cannot be loaded (also when a shade that
  // is not the sprite set's is asked for above 1x); the decoder and the
  // bitmap then keep the frame and image they held.
  FrameImageView Compose(std::string_view frameName, const ShadeOverlay& shade, int density = 1);
  // The same for the picture scale a ladybug is drawn for
  // (PictureScaleFor): a whole scale is Compose at that density, exactly;
  // a fractional one is the frame composed at SpriteDensityFor(scale) and
  // resampled to it (FrameResampler), kept like the composed frames under
  // a limit of its own (ComposedFrameCache), its source not kept for it.
  FrameImageView ComposeAtScale(std::string_view frameName, const ShadeOverlay& shade,
                                double scale);
  // The same for a frame given as the bytes of a PNG file, always decoded:
  // such bytes need not outlive the call, so they cannot key the cache.
  FrameImageView ComposePng(std::span<const std::uint8_t> file, const ShadeOverlay& shade,
                            PngChecksums checksums = PngChecksums::Verify);

  // The decoder, holding the frame decoded last.
  const PngDecoder& Decoder() const { return framePng_; }
  // The images kept so far.
  const ComposedFrameCache& Kept() const { return cache_; }
  // What the sheets decoded so far take.
  std::size_t SheetBytes() const;

 private:
  // With `resampleTo` above 0, the frame resampled to that scale: that is
  // what is kept, not the frame at `density` it is made from.
  FrameImageView ComposeFromSheet(std::string_view frameName, const ShadeOverlay& shade,
                                  int density, double resampleTo = 0);
  // The picture under the shade in the working bitmap, marked with the
  // density.
  FrameImageView ComposeSheetPicture(const SheetPicture& frame, const SheetPicture* shade,
                                     int density);
  const DenseSpriteSheet& Sheet(int density);

  PngDecoder framePng_;
  FrameBitmap frameBitmap_;
  std::vector<std::uint8_t> widenedRow_;  // a row of a frame without 4 channels
  // The sprite set lies in the executable's read-only data, so a frame whose
  // CRCs and zlib checksum held once holds them for the rest of the process.
  // Computing them on every redraw cost a fifth of the program's CPU time.
  std::unordered_set<const std::uint8_t*> checkedSprites_;
  ComposedFrameCache cache_;
  FrameResampler resampler_;
  // The sheets of densities 2 and 3, once asked for.
  std::array<std::unique_ptr<DenseSpriteSheet>, kHighestSpriteDensity - 1> sheets_;
};

}  // namespace dotwander
