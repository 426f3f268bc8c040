#include "wayland/WaylandLadybugWindow.h"

#include <QCoreApplication>
#include <QTimer>

#include "wayland/LadybugSurfaceParent.h"

namespace dotwander {
namespace {

// Pointer input is taken wherever anything at all is drawn.
constexpr std::uint8_t kInputAlphaThreshold = 1;

}  // namespace

WaylandLadybugWindow::WaylandLadybugWindow(LadybugSurfaceParent& owner, LadybugWindowEvents& events)
    : owner_(owner), events_(events), buffers_(owner.Globals().shm) {
  surface_ = wl_compositor_create_surface(owner.Globals().compositor);
  // Nothing is drawn yet, so nothing may take the pointer either.
  wl_surface_set_input_region(surface_, owner_.InputRegions().Empty());
  owner_.Add(*this);
}

WaylandLadybugWindow::~WaylandLadybugWindow() {
  *alive_ = false;
  owner_.Remove(*this);
  if (subsurface_) {
    wl_subsurface_destroy(subsurface_);
    owner_.ParentChanged(parent_);
  }
  wl_surface_destroy(surface_);
}

void WaylandLadybugWindow::Subsurface() {
  wl_surface* parent = owner_.ParentSurface(topmost_);
  if (subsurface_ && parent == parent_) return;
  if (subsurface_) {
    wl_subsurface_destroy(subsurface_);
    owner_.ParentChanged(parent_);
  }
  // Synchronised (the default): the ladybug's frame and the parent's
  // commit that places it take effect together.
  subsurface_ = wl_subcompositor_get_subsurface(owner_.Globals().subcompositor, surface_, parent);
  parent_ = parent;
  wl_subsurface_set_position(subsurface_, position_.x, position_.y);
  // A subsurface made anew is mapped by a buffer committed to it.
  if (wl_buffer* latest = buffers_.Latest()) {
    wl_surface_attach(surface_, latest, 0, 0);
    wl_surface_damage(surface_, 0, 0, size_.width, size_.height);
  }
  wl_surface_commit(surface_);
  owner_.ParentChanged(parent_);
}

void WaylandLadybugWindow::MoveTo(ScreenPoint topLeft) {
  position_ = topLeft;
  if (!subsurface_) return;
  wl_subsurface_set_position(subsurface_, topLeft.x, topLeft.y);
  owner_.ParentChanged(parent_);
}

PresentOutcome WaylandLadybugWindow::Present(const FrameImageView& image) {
  if (image.width <= 0 || image.height <= 0 || !image.pixels) return {std::nullopt, false};
  if (hidden_) return {};
  wl_buffer* buffer = buffers_.Fill(image);
  if (!buffer) return {std::nullopt, false};
  size_ = {image.width, image.height};
  wl_surface_attach(surface_, buffer, 0, 0);
  wl_surface_damage(surface_, 0, 0, image.width, image.height);
  // While the input watch lasts the outline is only asked for when the
  // pointer is over the watch: built then, not on every frame.
  maskCurrent_ = false;
  if (!owner_.InputWatched()) CurrentMask();
  SendInputRegion(false);
  wl_surface_commit(surface_);
  if (subsurface_) owner_.ParentChanged(parent_);
  return {};
}

void WaylandLadybugWindow::SendInputRegion(bool force) {
  if (owner_.InputWatched()) {
    if (force || maskSent_) wl_surface_set_input_region(surface_, owner_.InputRegions().Empty());
    maskSent_ = false;
    return;
  }
  // A new region is sent only when the outline changed; the regions of
  // the outlines seen so far are kept on the compositor's side.
  const AlphaMask& mask = CurrentMask();
  if (!force && maskSent_ && mask == sentMask_) return;
  wl_surface_set_input_region(surface_, owner_.InputRegions().RegionOf(mask));
  sentMask_ = mask;
  maskSent_ = true;
}

const AlphaMask& WaylandLadybugWindow::CurrentMask() {
  if (!maskCurrent_) {
    const FrameImageView latest = buffers_.LatestImage();
    if (latest.pixels) {
      mask_.Build(latest, kInputAlphaThreshold);
    } else {
      mask_ = AlphaMask();
    }
    maskCurrent_ = true;
  }
  return mask_;
}

bool WaylandLadybugWindow::Shows(ScreenPoint point) {
  return subsurface_ && CurrentMask().Contains(point.x - position_.x, point.y - position_.y);
}

void WaylandLadybugWindow::InputWatchChanged() {
  if (hidden_) return;
  SendInputRegion(true);
  wl_surface_commit(surface_);
  if (subsurface_) owner_.ParentChanged(parent_);
}

void WaylandLadybugWindow::ShowAndRaise() {
  if (hidden_) return;  // a ladybug closed by a double-click stays closed
  Subsurface();
  if (!shown_) {
    shown_ = true;
    return;
  }
  wl_subsurface_place_above(subsurface_, parent_);
  owner_.ParentChanged(parent_);
}

void WaylandLadybugWindow::Hide() {
  if (hidden_) return;
  hidden_ = true;
  if (!subsurface_) return;
  // A subsurface's destruction unmaps it at once.
  wl_subsurface_destroy(subsurface_);
  subsurface_ = nullptr;
  owner_.ParentChanged(parent_);
}

void WaylandLadybugWindow::SetTopmost(bool onTop) {
  topmost_ = onTop;
  if (subsurface_) Subsurface();
}

void WaylandLadybugWindow::PointerMovedOver() {
  QTimer::singleShot(0, QCoreApplication::instance(), [this, alive = alive_] {
    if (*alive && !hidden_) events_.PointerMovedOver();
  });
}

void WaylandLadybugWindow::DoubleClicked() {
  QTimer::singleShot(0, QCoreApplication::instance(), [this, alive = alive_] {
    if (*alive && !hidden_) events_.DoubleClicked();
  });
}

}  // namespace dotwander
