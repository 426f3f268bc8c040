/*
 * Reads control positions out of a dialog template in the program's resources and lays out a
 * dialog by them in pixels. LoadDialogPixelLayout finds the resource and has it parsed; the result
 * is then scaled for a DPI and applied to the window. The template's numbers are taken as pixels,
 * not as dialog units. Parsing is all or nothing: a read past the end marks the reader as failed,
 * and no layout is returned.
 */
#include "DialogPixelLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Win32Dpi.h"

namespace dotwander {
namespace {

// A reader over the template's packed little-endian fields.
class TemplateReader {
 public:
  TemplateReader(const void* data, DWORD size)
      : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}

  bool Ok() const { return ok_; }

  template <typename T>
  T Read() {
    T value{};
    // A failed read gives zero and leaves the offset alone. ok_ is never set back to true, so a
    // caller may read several fields and test Ok once.
    if (offset_ + sizeof(T) > size_) {
      ok_ = false;
      return value;
    }
    std::memcpy(&value, data_ + offset_, sizeof(T));
    offset_ += sizeof(T);
    return value;
  }

  // A "string or ordinal" field: 0 (none), 0xFFFF and a number, or a
  // NUL-terminated UTF-16 string.
  void SkipStringOrOrdinal() {
    const auto first = Read<std::uint16_t>();
    if (first == 0xFFFF) {
      Read<std::uint16_t>();
      return;
    }
    SkipStringAfter(first);
  }

  void SkipString() { SkipStringAfter(Read<std::uint16_t>()); }

  void Skip(std::size_t bytes) {
    if (offset_ + bytes > size_) ok_ = false;
    offset_ += bytes;
  }

  void AlignTo(std::size_t alignment) {
    // Rounds up, counted from the template's start: 18 becomes (18 + 3) / 4 * 4 = 20, and 20 stays
    // 20.
    offset_ = (offset_ + alignment - 1) / alignment * alignment;
  }

 private:
  void SkipStringAfter(std::uint16_t first) {
    // Reads up to and including the NUL. A first unit of 0 is an empty string and takes nothing
    // more; ok_ ends the loop when the data run out.
    for (std::uint16_t c = first; ok_ && c != 0;) c = Read<std::uint16_t>();
  }

  const std::uint8_t* data_;
  DWORD size_;
  std::size_t offset_ = 0;
  bool ok_ = true;
};

}  // namespace

std::optional<DialogPixelLayout> ParseDialogPixelLayout(const void* templateData, DWORD size) {
  TemplateReader reader(templateData, size);
  const auto version = reader.Read<std::uint16_t>();
  const auto signature = reader.Read<std::uint16_t>();
  // These two values mark the extended template form; the older form has other fields and is
  // refused.
  if (!reader.Ok() || version != 1 || signature != 0xFFFF) return std::nullopt;
  reader.Read<std::uint32_t>();  // help id
  reader.Read<std::uint32_t>();  // extended style
  const auto style = reader.Read<std::uint32_t>();
  const auto itemCount = reader.Read<std::uint16_t>();
  reader.Skip(2 * sizeof(std::int16_t));  // x, y: the dialog is placed by its caller
  DialogPixelLayout layout;
  layout.clientSize.width = reader.Read<std::int16_t>();
  layout.clientSize.height = reader.Read<std::int16_t>();
  reader.SkipStringOrOrdinal();  // menu
  reader.SkipStringOrOrdinal();  // window class
  reader.SkipString();           // caption
  if ((style & (DS_SETFONT | DS_SHELLFONT)) != 0) {
    layout.fontPoints = reader.Read<std::uint16_t>();
    reader.Skip(2 + 1 + 1);  // weight, italic, character set
    reader.SkipString();     // typeface
  }
  for (int item = 0; item < itemCount && reader.Ok(); ++item) {
    // Each item starts on a four-byte boundary, and the variable-length fields before it may end
    // off one.
    reader.AlignTo(4);
    reader.Skip(3 * sizeof(std::uint32_t));  // help id, extended style, style
    DialogPixelLayout::Control control;
    const int x = reader.Read<std::int16_t>();
    const int y = reader.Read<std::int16_t>();
    const int width = reader.Read<std::int16_t>();
    const int height = reader.Read<std::int16_t>();
    control.id = static_cast<int>(reader.Read<std::uint32_t>());
    // RECT holds edges, so x 10, y 20, width 50 and height 14 become {10, 20, 60, 34}.
    control.bounds = RECT{x, y, x + width, y + height};
    reader.SkipStringOrOrdinal();               // class
    reader.SkipStringOrOrdinal();               // text
    reader.Skip(reader.Read<std::uint16_t>());  // creation data
    layout.controls.push_back(control);
  }
  if (!reader.Ok()) return std::nullopt;
  return layout;
}

std::optional<DialogPixelLayout> LoadDialogPixelLayout(const char* resourceName) {
  HRSRC info = FindResourceA(nullptr, resourceName, RT_DIALOG);
  HGLOBAL loaded = info != nullptr ? LoadResource(nullptr, info) : nullptr;
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr) return std::nullopt;
  return ParseDialogPixelLayout(data, SizeofResource(nullptr, info));
}

DialogPixelLayout ScaleDialogPixelLayout(const DialogPixelLayout& layout, int dpi) {
  DialogPixelLayout scaled = layout;
  scaled.clientSize = {ScaleForDpi(layout.clientSize.width, dpi),
                       ScaleForDpi(layout.clientSize.height, dpi)};
  // Edges are scaled rather than widths, so two controls that meet at one coordinate still meet
  // after rounding.
  for (DialogPixelLayout::Control& control : scaled.controls) {
    RECT& r = control.bounds;
    r = RECT{ScaleForDpi(r.left, dpi), ScaleForDpi(r.top, dpi), ScaleForDpi(r.right, dpi),
             ScaleForDpi(r.bottom, dpi)};
  }
  return scaled;
}

void ApplyDialogPixelLayout(HWND dialog, const DialogPixelLayout& layout, int dpi) {
  RECT frame{0, 0, layout.clientSize.width, layout.clientSize.height};
  // SetWindowPos takes the outer size, so the frame is added around the client area. The adjusted
  // left and top may be negative, hence the differences below. The layout must be scaled already;
  // dpi serves the frame alone.
  AdjustFrameForDpi(frame, static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE)),
                    static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE)), dpi);
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (const DialogPixelLayout::Control& control : layout.controls) {
    // A control the dialog does not have is passed over.
    if (HWND child = GetDlgItem(dialog, control.id)) {
      SetWindowPos(child, nullptr, control.bounds.left, control.bounds.top,
                   control.bounds.right - control.bounds.left,
                   control.bounds.bottom - control.bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

}  // namespace dotwander
