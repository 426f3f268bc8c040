// Puts a composed frame into a layered window with UpdateLayeredWindow,
// through a top-down 32-bit DIB section per frame size that all ladybugs
// share. A surface is selected into a device context only within one
// Present, so sharing it is safe.
#pragma once

#include <windows.h>

#include <vector>

#include "platform.h"

namespace dotwander {

class LayeredFramePresenter {
 public:
  LayeredFramePresenter() = default;
  ~LayeredFramePresenter();
  LayeredFramePresenter(const LayeredFramePresenter&) = delete;
  LayeredFramePresenter& operator=(const LayeredFramePresenter&) = delete;

  // Shows `image` at the window's current position with its per-pixel
  // alpha and no constant alpha; false when the system refused the update.
  bool Present(HWND window, const FrameImageView& image);

 private:
  struct Surface {
    PixelSize size;
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
  };
  Surface* SurfaceFor(PixelSize size);

  std::vector<Surface> surfaces_;
};

}  // namespace dotwander
