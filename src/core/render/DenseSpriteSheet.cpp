/*
 * Decodes a sheet, then reads its text index into a map from names to picture views. The
 * constructor does all this work and throws at the first bad line, so a finished object has had
 * its whole index read. The views point into the decoder's buffer and copy no pixels, so the
 * decoder must stay loaded with this sheet as long as they are used.
 */
#include "render/DenseSpriteSheet.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "Error.h"
#include "png/PngChunks.h"

namespace dotwander {
namespace {

constexpr std::string_view kIndexKeyword = "Sprite frames";
constexpr std::uint32_t kChunkText = PngChunkType("tEXt");

[[noreturn]] void Fail(const std::string& detail) {
  throw PngError("Invalid sprite sheet: " + detail);
}

// The text of the index chunk; the file's chunks were checked by the
// decoder before.
std::string_view IndexText(std::span<const std::uint8_t> file) {
  PngChunkReader reader(file, PngChecksums::Skip);
  for (PngChunk chunk = reader.Next(); chunk.type != kChunkIEND; chunk = reader.Next()) {
    if (chunk.type != kChunkText) continue;
    const std::string_view text(reinterpret_cast<const char*>(chunk.data.data()),
                                chunk.data.size());
    // The zero byte must follow the keyword directly, so a longer keyword with the same beginning
    // is passed over; the size is tested first to keep the index in range.
    if (text.starts_with(kIndexKeyword) && text.size() > kIndexKeyword.size() &&
        text[kIndexKeyword.size()] == '\0') {
      return text.substr(kIndexKeyword.size() + 1);
    }
  }
  Fail("it has no index of its pictures.");
}

// "NAME LEFT TOP WIDTH HEIGHT": the name and four whole numbers.
struct IndexLine {
  std::string_view name;
  std::int64_t numbers[4] = {};
};

IndexLine ParseLine(std::string_view line) {
  IndexLine parsed;
  const std::size_t space = line.find(' ');
  if (space == 0 || space == std::string_view::npos) Fail("an index line has no name.");
  parsed.name = line.substr(0, space);
  const char* at = line.data() + space;
  const char* end = line.data() + line.size();
  for (std::int64_t& number : parsed.numbers) {
    // One space precedes each number; from_chars skips no blanks, so a second space fails the
    // conversion. "A 0 8 20 30" gives left 0, top 8, width 20 and height 30.
    if (at == end || *at != ' ') Fail("index line " + std::string(parsed.name) + " is cut short.");
    const auto [next, error] = std::from_chars(at + 1, end, number);
    if (error != std::errc() || number < 0) {
      Fail("index line " + std::string(parsed.name) + " has a number that is not one.");
    }
    at = next;
  }
  // Even a carriage return counts as extra text, so lines must end in a bare newline.
  if (at != end) Fail("index line " + std::string(parsed.name) + " goes on after its numbers.");
  return parsed;
}

}  // namespace

std::string DenseSpriteSheet::SheetName(int density) {
  return "SHEET" + std::to_string(density) + "X";
}

DenseSpriteSheet::DenseSpriteSheet(std::span<const std::uint8_t> file)
    : png_(std::make_unique<PngDecoder>()) {
  png_->Load(file);
  // The 4 bytes per pixel in the offsets below rest on this colour type.
  if (png_->ColorType() != 6) Fail("its pixels are not red, green, blue and alpha.");
  const std::int64_t sheetWidth = png_->Width();
  const std::int64_t sheetHeight = png_->Height();
  // Rows lie one filter-type byte apart in the decoder's buffer.
  const std::size_t stride =
      sheetHeight > 1 ? static_cast<std::size_t>(png_->Row(1).data() - png_->Row(0).data()) : 0;
  std::string_view text = IndexText(file);
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    // The last line may lack its newline, but an empty line between others reaches ParseLine and
    // throws.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    const IndexLine parsed = ParseLine(line);
    const auto [left, top, width, height] = parsed.numbers;
    // Touching the edge is allowed: on a sheet 100 wide, left 60 with width 40 fits and width 41
    // does not.
    if (width == 0 || height == 0 || left + width > sheetWidth || top + height > sheetHeight) {
      Fail("picture " + std::string(parsed.name) + " lies outside the sheet.");
    }
    const SheetPicture picture{static_cast<int>(width), static_cast<int>(height),
                               png_->Row(static_cast<int>(top)).data() + 4 * left, stride};
    if (!pictures_.emplace(parsed.name, picture).second) {
      Fail("picture " + std::string(parsed.name) + " is named twice.");
    }
  }
}

DenseSpriteSheet::~DenseSpriteSheet() = default;

const SheetPicture* DenseSpriteSheet::Find(std::string_view upperCaseName) const {
  const auto found = pictures_.find(upperCaseName);
  return found == pictures_.end() ? nullptr : &found->second;
}

std::size_t DenseSpriteSheet::DecodedBytes() const {
  // Each row adds its filter-type byte: 10 by 2 pixels take 2 * 41 = 82 bytes.
  return static_cast<std::size_t>(png_->Height()) *
         (4 * static_cast<std::size_t>(png_->Width()) + 1);
}

}  // namespace dotwander
