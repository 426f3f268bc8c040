// The settings dialog's geometry, read from its DIALOGEX resource, whose
// coordinates are pixels at 96 DPI: the dialog's client size and each
// control's rectangle relative to the client area.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "platform.h"

namespace dotwander {

struct DialogPixelLayout {
  struct Control {
    int id = 0;
    RECT bounds{};
  };
  PixelSize clientSize;
  // The size of the dialog's font in points; 0 when the template has none.
  int fontPoints = 0;
  std::vector<Control> controls;
};

// Parses a DLGTEMPLATEEX; nothing when the data is not one.
std::optional<DialogPixelLayout> ParseDialogPixelLayout(const void* templateData, DWORD size);

// Loads and parses the named RT_DIALOG resource of the executable.
std::optional<DialogPixelLayout> LoadDialogPixelLayout(const char* resourceName);

// The layout at `dpi`: every edge scaled from 96 DPI and rounded, so that
// controls that touch still touch.
DialogPixelLayout ScaleDialogPixelLayout(const DialogPixelLayout& layout, int dpi);

// Sizes the dialog to the layout's client area, with the frame a window at
// `dpi` has, leaving it where it is, and moves every control to its
// rectangle in pixels.
void ApplyDialogPixelLayout(HWND dialog, const DialogPixelLayout& layout, int dpi);

}  // namespace dotwander
