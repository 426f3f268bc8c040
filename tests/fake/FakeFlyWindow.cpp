/*
 * Stands in for a window by writing each call into a record the test owns. The record is held by
 * reference and must outlive the window; destruction clears its events pointer and marks it
 * destroyed.
 */
#include "FakeFlyWindow.h"

#include <cstddef>

namespace dotwander::fake {

FakeFlyWindow::FakeFlyWindow(FakeWindowRecord& record, FlyWindowEvents& events) : record_(record) {
  record_.events = &events;
}

FakeFlyWindow::~FakeFlyWindow() {
  record_.events = nullptr;
  record_.destroyed = true;
  record_.visible = false;
}

void FakeFlyWindow::MoveTo(ScreenPoint topLeft) {
  if (record_.position == topLeft) ++record_.movesToSamePosition;
  record_.position = topLeft;
  record_.moves.push_back(topLeft);
}

std::optional<std::string> FakeFlyWindow::PrepareLayered() {
  ++record_.prepareCalls;
  return record_.layeredError;
}

bool FakeFlyWindow::Present(const FrameImageView& image, std::uint8_t constantAlpha) {
  const std::size_t bytes = static_cast<std::size_t>(image.width) * image.height * 4;
  // A null picture gives an empty copy, and its hash is then the starting value. The hash covers
  // bytes only, so 1 x 2 and 2 x 1 pictures can share one; the size is stored beside it.
  record_.lastImage.assign(image.pixels, image.pixels + (image.pixels ? bytes : 0));
  std::uint64_t hash = 14695981039346656037u;
  for (std::uint8_t byte : record_.lastImage) hash = (hash ^ byte) * 1099511628211u;
  record_.size = {image.width, image.height};
  record_.presented.push_back(
      {record_.size, hash, constantAlpha, record_.position.value_or(ScreenPoint{})});
  return !record_.presentFails;
}

void FakeFlyWindow::ShowAndRaise() {
  // The old count is tested, so only the first show is noted. 0 means nothing had been presented
  // by then.
  if (record_.showCount++ == 0) {
    record_.presentsWhenFirstShown = static_cast<int>(record_.presented.size());
  }
  record_.visible = true;
}

void FakeFlyWindow::Hide() {
  ++record_.hideCount;
  record_.visible = false;
}

void FakeFlyWindow::SetTopmost(bool onTop) {
  ++record_.topmostCalls;
  record_.topmost = onTop;
}

}  // namespace dotwander::fake
