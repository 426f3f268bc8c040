/*
 * Turns each call on a window into fields of a record that the window only refers to, so the
 * record must outlive it. Construction puts the event receiver into the record, where a test can
 * reach it, and destruction takes it out again and logs the name.
 */
#include "FakeLadybugWindow.h"

#include <cstddef>
#include <stdexcept>

namespace dotwander::fake {

FakeLadybugWindow::FakeLadybugWindow(FakeWindowRecord& record, LadybugWindowEvents& events,
                                     std::vector<std::string>& destroyedNames)
    : record_(record), destroyedNames_(destroyedNames) {
  record_.events = &events;
}

FakeLadybugWindow::~FakeLadybugWindow() {
  record_.events = nullptr;
  record_.destroyed = true;
  record_.visible = false;
  destroyedNames_.push_back(record_.name);
}

void FakeLadybugWindow::MoveTo(ScreenPoint topLeft) {
  if (record_.position == topLeft) ++record_.movesToSamePosition;
  record_.position = topLeft;
  record_.moves.push_back(topLeft);
}

PresentOutcome FakeLadybugWindow::Present(const FrameImageView& image) {
  // Throws before anything is recorded, whereas a frame with presentFails set is still recorded in
  // full.
  if (record_.presentThrows) throw std::runtime_error(*record_.presentThrows);
  // Four bytes a pixel, so a 2 by 3 image has 24; null pixels give an empty lastImage and an
  // unmixed hash.
  const std::size_t bytes =
      image.pixels ? static_cast<std::size_t>(image.width) * image.height * 4 : 0;
  record_.lastImage.assign(image.pixels, image.pixels + bytes);
  std::uint64_t hash = 14695981039346656037u;
  for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ image.pixels[i]) * 1099511628211u;
  record_.size = {image.width, image.height};
  record_.presented.push_back(
      {record_.size, hash, record_.position.value_or(ScreenPoint{}), image.density, image.scale});
  return {record_.perPixelAlphaError, !record_.presentFails};
}

void FakeLadybugWindow::ShowAndRaise() {
  // Hide() does not reset the count, so a later showing keeps the first value; 0 there means shown
  // before any image.
  if (record_.showCount++ == 0) {
    record_.presentsWhenFirstShown = static_cast<int>(record_.presented.size());
  }
  record_.visible = true;
}

void FakeLadybugWindow::Hide() {
  ++record_.hideCount;
  record_.visible = false;
}

void FakeLadybugWindow::SetTopmost(bool onTop) {
  ++record_.topmostCalls;
  record_.topmost = onTop;
}

}  // namespace dotwander::fake
