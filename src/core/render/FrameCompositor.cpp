/*
 * Named frames take one of two routes: at density 1 from a PNG file of their own, above that from
 * a picture on a decoded sheet. Both look in the cache first, draw into the one shared bitmap on a
 * miss, offer the result to the cache and look again, returning the kept copy or, if it was
 * refused, the view of the working memory. A fractional scale adds a resampling step to the sheet
 * route. Cache keys are addresses of sprite or sheet bytes, which is why a shade remembers where
 * it came from.
 */
#include "render/FrameCompositor.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Error.h"
#include "png/PngDecoder.h"
#include "render/FrameCompositorPixels.h"
#include "render/SpriteSet.h"

namespace dotwander {
namespace {

// Row y of `png` as red, green, blue, alpha. Grey fills all three colour
// bytes; an image without an alpha channel gets 255, so that premultiplying
// keeps its colours (a palette's tRNS is not an alpha channel either).
const std::uint8_t* RgbaRow(const PngDecoder& png, int y, std::vector<std::uint8_t>& scratch) {
  const std::span<const std::uint8_t> row = png.Row(y);
  // These samples are already in the wanted order, so the decoder's own row is returned without a
  // copy; otherwise the result lies in scratch and lasts until the next call that uses it.
  if (png.ColorType() == 6) return row.data();
  const std::size_t width = static_cast<std::size_t>(png.Width());
  if (scratch.size() < 4 * width) scratch.resize(4 * width);
  std::uint8_t* out = scratch.data();
  const std::span<const std::uint8_t> palette = png.Palette();
  for (std::size_t x = 0; x < width; ++x, out += 4) {
    switch (png.ColorType()) {
      case 0:
        out[0] = out[1] = out[2] = row[x];
        out[3] = 255;
        break;
      case 2:
        std::copy_n(&row[3 * x], 3, out);
        out[3] = 255;
        break;
      case 3:
        std::copy_n(&palette[3 * std::size_t{row[x]}], 3, out);
        out[3] = 255;
        break;
      default:  // 4: grey and alpha
        out[0] = out[1] = out[2] = row[2 * x];
        out[3] = row[2 * x + 1];
        break;
    }
  }
  return scratch.data();
}

}  // namespace

ShadeOverlay::ShadeOverlay() = default;
ShadeOverlay::~ShadeOverlay() = default;
ShadeOverlay::ShadeOverlay(ShadeOverlay&&) noexcept = default;
ShadeOverlay& ShadeOverlay::operator=(ShadeOverlay&&) noexcept = default;

void ShadeOverlay::Load(std::string_view spriteName) {
  const std::span<const std::uint8_t> file = FindSprite(spriteName);
  LoadPng(file);
  // LoadPng clears the sprite's address and name, so both are set after it.
  sprite_ = file.data();
  spriteName_ = UpperCaseSpriteName(spriteName);
}

void ShadeOverlay::LoadPng(std::span<const std::uint8_t> file) {
  // Decoding goes to locals, and the members change only once all rows are converted, so a throw
  // leaves the old overlay whole.
  PngDecoder png;
  png.Load(file);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(png.Width()) * png.Height() * 4);
  std::vector<std::uint8_t> scratch;
  const std::size_t rowBytes = static_cast<std::size_t>(png.Width()) * 4;
  for (int y = 0; y < png.Height(); ++y) {
    std::copy_n(RgbaRow(png, y, scratch), rowBytes, rgba.begin() + y * rowBytes);
  }
  width_ = png.Width();
  height_ = png.Height();
  rgba_ = std::move(rgba);
  sprite_ = nullptr;
  spriteName_.clear();
}

bool ShadeOverlay::Empty() const { return rgba_.empty(); }

FrameCompositor::FrameCompositor(std::size_t cacheBytesPerDensity) : cache_(cacheBytesPerDensity) {}

FrameCompositor::~FrameCompositor() = default;

FrameImageView FrameCompositor::Compose(std::string_view frameName, const ShadeOverlay& shade,
                                        int density) {
  if (density > 1) return ComposeFromSheet(frameName, shade, density);
  const std::span<const std::uint8_t> file = FindSprite(frameName);
  // Only a shade from the sprite set is known beyond this call; a frame
  // under any other is composed afresh.
  const std::uint8_t* shadeKey = shade.Empty() ? nullptr : shade.sprite_;
  // A shade from bytes has a null address, the same key as no shade, so caching under it would
  // later show shaded frames for unshaded ones.
  const bool keepable = shade.Empty() || shade.sprite_;
  if (keepable) {
    if (const std::optional<FrameImageView> stored = cache_.Find(file.data(), shadeKey)) {
      return *stored;
    }
  }
  const bool checked = checkedSprites_.contains(file.data());
  const FrameImageView image =
      ComposePng(file, shade, checked ? PngChecksums::Skip : PngChecksums::Verify);
  // Reached only when composing did not throw, so a frame that failed is verified again next time.
  if (!checked) checkedSprites_.insert(file.data());
  if (!keepable) return image;
  // The kept copy, when there is room for it, so that even the first
  // showing of a frame is of the lasting image.
  cache_.Store(file.data(), shadeKey, image);
  return cache_.Find(file.data(), shadeKey).value_or(image);
}

FrameImageView FrameCompositor::ComposeAtScale(std::string_view frameName,
                                               const ShadeOverlay& shade, double scale) {
  // Rounding before the cast keeps a scale a hair below 2 from being cut to 1.
  if (IsWholeScale(scale)) return Compose(frameName, shade, static_cast<int>(std::round(scale)));
  return ComposeFromSheet(frameName, shade, SpriteDensityFor(scale), scale);
}

FrameImageView FrameCompositor::ComposePng(std::span<const std::uint8_t> file,
                                           const ShadeOverlay& shade, PngChecksums checksums) {
  framePng_.Load(file, checksums);
  const int width = framePng_.Width();
  const int height = framePng_.Height();
  frameBitmap_.Reset(width, height);
  // The shade's top-left corner lies on the frame's; only the pixels in
  // both images are shaded.
  const int shadedRows = shade.Empty() ? 0 : std::min(height, shade.height_);
  // A frame 40 by 30 under a shade 32 by 32 is shaded over 32 columns and 30 rows.
  const int shadedColumns = std::min(width, shade.width_);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* shadeRow =
        y < shadedRows ? shade.rgba_.data() + static_cast<std::size_t>(y) * 4 * shade.width_
                       : nullptr;
    ComposeRow(RgbaRow(framePng_, y, widenedRow_), shadeRow, shadedColumns, width,
               frameBitmap_.Row(y));
  }
  return frameBitmap_.View();
}

FrameImageView FrameCompositor::ComposeFromSheet(std::string_view frameName,
                                                 const ShadeOverlay& shade, int density,
                                                 double resampleTo) {
  // Sheet has slots from density 2 up to the highest, so a higher one is lowered first, and the
  // image is marked with the lowered value.
  density = std::min(density, kHighestSpriteDensity);
  const DenseSpriteSheet& sheet = Sheet(density);
  const SheetPicture* frame = sheet.Find(UpperCaseSpriteName(frameName));
  if (!frame) throw PngError(kSpriteNotFoundMessage);
  const SheetPicture* shadePicture = nullptr;
  if (!shade.Empty()) {
    if (shade.spriteName_.empty()) {
      throw PngError("A shade that is not one of the sprite set's has no picture at density " +
                     std::to_string(density) + ".");
    }
    // Both pictures are found before anything is drawn, so a missing one leaves the bitmap
    // untouched.
    shadePicture = sheet.Find(shade.spriteName_);
    if (!shadePicture) throw PngError(kSpriteNotFoundMessage);
  }
  // Picture addresses are the key, so names that share a pose share one kept image.
  const std::uint8_t* shadeKey = shadePicture ? shadePicture->firstRow : nullptr;
  if (resampleTo > 0) {
    if (const std::optional<FrameImageView> stored =
            cache_.Find(frame->firstRow, shadeKey, resampleTo)) {
      return *stored;
    }
  }
  const std::optional<FrameImageView> composed = cache_.Find(frame->firstRow, shadeKey);
  if (composed && resampleTo <= 0) return *composed;
  // A source kept by an earlier whole-scale request is reused; otherwise it is drawn into the
  // working bitmap and, for a resampling, not stored.
  const FrameImageView source =
      composed ? *composed : ComposeSheetPicture(*frame, shadePicture, density);
  if (resampleTo > 0) {
    const FrameImageView resampled = resampler_.Resample(source, resampleTo);
    cache_.Store(frame->firstRow, shadeKey, resampled);
    // Store files the image under its own scale while this looks under resampleTo, so the kept
    // copy is found only if the two are exactly equal; otherwise the resampler's view is returned.
    return cache_.Find(frame->firstRow, shadeKey, resampleTo).value_or(resampled);
  }
  cache_.Store(frame->firstRow, shadeKey, source);
  return cache_.Find(frame->firstRow, shadeKey).value_or(source);
}

FrameImageView FrameCompositor::ComposeSheetPicture(const SheetPicture& framePicture,
                                                    const SheetPicture* shadePicture, int density) {
  const SheetPicture* frame = &framePicture;
  frameBitmap_.Reset(frame->width, frame->height);
  const int shadedRows = shadePicture ? std::min(frame->height, shadePicture->height) : 0;
  const int shadedColumns = shadePicture ? std::min(frame->width, shadePicture->width) : 0;
  for (int y = 0; y < frame->height; ++y) {
    ComposeRow(frame->Row(y), y < shadedRows ? shadePicture->Row(y) : nullptr, shadedColumns,
               frame->width, frameBitmap_.Row(y));
  }
  FrameImageView image = frameBitmap_.View();
  // Store counts an unresampled image under this density, so it is set before the image leaves.
  image.density = density;
  return image;
}

const DenseSpriteSheet& FrameCompositor::Sheet(int density) {
  std::unique_ptr<DenseSpriteSheet>& sheet = sheets_[static_cast<std::size_t>(density - 2)];
  if (!sheet) {
    // If this throws, the slot stays null and the next request tries again. A loaded sheet is not
    // replaced, since cache keys and picture pointers refer to its memory.
    sheet = std::make_unique<DenseSpriteSheet>(FindSprite(DenseSpriteSheet::SheetName(density)));
  }
  return *sheet;
}

std::size_t FrameCompositor::SheetBytes() const {
  std::size_t bytes = 0;
  for (const auto& sheet : sheets_) {
    if (sheet) bytes += sheet->DecodedBytes();
  }
  return bytes;
}

}  // namespace dotwander
