#include "LayeredFramePresenter.h"

#include <cstring>

namespace dotwander {

LayeredFramePresenter::~LayeredFramePresenter() {
  for (Surface& surface : surfaces_) DeleteObject(surface.bitmap);
}

LayeredFramePresenter::Surface* LayeredFramePresenter::SurfaceFor(PixelSize size) {
  for (Surface& surface : surfaces_) {
    if (surface.size == size) return &surface;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.width;
  info.bmiHeader.biHeight = -size.height;  // top-down, as the core composes
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  Surface surface{size};
  surface.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &surface.bits, nullptr, 0);
  if (surface.bitmap == nullptr) return nullptr;
  surfaces_.push_back(surface);
  return &surfaces_.back();
}

bool LayeredFramePresenter::Present(HWND window, const FrameImageView& image) {
  if (image.width <= 0 || image.height <= 0 || image.pixels == nullptr) return false;
  Surface* surface = SurfaceFor({image.width, image.height});
  if (surface == nullptr) return false;
  GdiFlush();  // the system may still be reading the previous frame
  std::memcpy(surface->bits, image.pixels,
              static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);

  HDC screenDC = GetDC(nullptr);
  HDC memDC = CreateCompatibleDC(screenDC);
  HGDIOBJ oldBitmap = SelectObject(memDC, surface->bitmap);
  RECT bounds{};
  GetWindowRect(window, &bounds);
  POINT destination{bounds.left, bounds.top};
  SIZE size{image.width, image.height};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};  // 255: the image's alpha alone
  const BOOL updated = UpdateLayeredWindow(window, screenDC, &destination, &size, memDC, &source, 0,
                                           &blend, ULW_ALPHA);
  SelectObject(memDC, oldBitmap);
  DeleteDC(memDC);
  ReleaseDC(nullptr, screenDC);
  return updated != FALSE;
}

}  // namespace dotwander
