// The settings dialog's geometry, read from its DIALOGEX resource, whose
// coordinates are pixels: the dialog's client size and each control's
// rectangle relative to the client area.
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
  std::vector<Control> controls;
};

// Parses a DLGTEMPLATEEX; nothing when the data is not one.
std::optional<DialogPixelLayout> ParseDialogPixelLayout(const void* templateData, DWORD size);

// Loads and parses the named RT_DIALOG resource of the executable.
std::optional<DialogPixelLayout> LoadDialogPixelLayout(const char* resourceName);

// Sizes the dialog to the layout's client area, leaving it where it is, and
// moves every control to its rectangle in pixels.
void ApplyDialogPixelLayout(HWND dialog, const DialogPixelLayout& layout);

}  // namespace dotwander
