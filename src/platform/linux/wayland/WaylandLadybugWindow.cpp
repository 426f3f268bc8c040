#include "wayland/WaylandLadybugWindow.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace dotwander {
namespace {

// Pointer input is taken wherever anything at all is drawn.
constexpr std::uint8_t kInputAlphaThreshold = 1;

}  // namespace

WaylandLadybugWindow::WaylandLadybugWindow(LadybugSurfaceParent& owner, LadybugWindowEvents& events)
    : owner_(owner), events_(events), buffers_(owner.Globals().shm) {
  owner_.AddWindow(*this);
}

WaylandLadybugWindow::~WaylandLadybugWindow() {
  *alive_ = false;
  RemovePieces();
  owner_.RemoveWindow(*this);
}

void WaylandLadybugWindow::PlacePieces() {
  if (!shown_ || hidden_) {
    RemovePieces();
    return;
  }
  // Before the first frame the size is unknown: the top-left corner tells
  // the output.
  const ScreenRect box{position_.x, position_.y, std::max(size_.width, 1),
                       std::max(size_.height, 1)};
  std::vector<LadybugSurfaceParent::ParentOnOutput>& wanted = wantedParents_;
  owner_.ParentsShowing(box, topmost_, wanted);
  for (auto piece = pieces_.begin(); piece != pieces_.end();) {
    const bool stays = std::any_of(wanted.begin(), wanted.end(), [&](const auto& where) {
      return where.parent == piece->parent;
    });
    if (stays) {
      ++piece;
    } else {
      RemovePiece(*piece);
      piece = pieces_.erase(piece);
    }
  }
  for (const auto& where : wanted) {
    const auto found = std::find_if(pieces_.begin(), pieces_.end(), [&](const Piece& piece) {
      return piece.parent == where.parent;
    });
    if (found == pieces_.end()) {
      AddPiece(where);
    } else {
      found->outputOrigin = where.outputOrigin;
      PositionPiece(*found);
    }
  }
}

void WaylandLadybugWindow::AddPiece(const LadybugSurfaceParent::ParentOnOutput& where) {
  const WaylandGlobals& globals = owner_.Globals();
  Piece piece{where.parent, where.outputOrigin, wl_compositor_create_surface(globals.compositor),
              nullptr};
  wl_surface_set_input_region(piece.surface, InputRegion());
  wl_surface_set_buffer_scale(piece.surface, density_);
  SetViewport(piece);
  owner_.AddSurface(piece.surface, *this);
  // Synchronised (the default): the ladybug's frame and the parent's
  // commit that places it take effect together.
  piece.subsurface =
      wl_subcompositor_get_subsurface(globals.subcompositor, piece.surface, piece.parent);
  // A subsurface made anew is mapped by a buffer committed to it.
  if (wl_buffer* latest = LatestBuffer()) {
    wl_surface_attach(piece.surface, latest, 0, 0);
    wl_surface_damage(piece.surface, 0, 0, size_.width, size_.height);
  }
  wl_surface_commit(piece.surface);
  pieces_.push_back(piece);
  PositionPiece(piece);
}

void WaylandLadybugWindow::PositionPiece(const Piece& piece) {
  wl_subsurface_set_position(piece.subsurface, position_.x - piece.outputOrigin.x,
                             position_.y - piece.outputOrigin.y);
  owner_.ParentChanged(piece.parent);
}

void WaylandLadybugWindow::SetViewport(Piece& piece) {
  if (viewport_.width > 0) {
    if (!piece.viewport) {
      piece.viewport = wp_viewporter_get_viewport(owner_.Globals().viewporter, piece.surface);
    }
    wp_viewport_set_destination(piece.viewport, viewport_.width, viewport_.height);
  } else if (piece.viewport) {
    wp_viewport_set_destination(piece.viewport, -1, -1);
  }
}

void WaylandLadybugWindow::RemovePiece(Piece& piece) {
  if (piece.viewport) wp_viewport_destroy(piece.viewport);
  // A subsurface's destruction unmaps it at once.
  wl_subsurface_destroy(piece.subsurface);
  owner_.RemoveSurface(piece.surface);
  wl_surface_destroy(piece.surface);
  owner_.ParentChanged(piece.parent);
}

void WaylandLadybugWindow::RemovePieces() {
  for (Piece& piece : pieces_) RemovePiece(piece);
  pieces_.clear();
}

void WaylandLadybugWindow::MoveTo(ScreenPoint topLeft) {
  position_ = topLeft;
  PlacePieces();
}

PresentOutcome WaylandLadybugWindow::Present(const FrameImageView& image) {
  if (image.width <= 0 || image.height <= 0 || !image.pixels) return {std::nullopt, false};
  if (hidden_) return {};
  // A kept frame is already in the compositor's memory, shared with every
  // ladybug; only other frames are copied into buffers of this ladybug.
  wl_buffer* buffer = image.lasting ? owner_.LastingFrames().BufferOf(image) : nullptr;
  if (buffer) {
    lastingBuffer_ = buffer;
    lastingImage_ = image;
  } else {
    buffer = buffers_.Fill(image);
    if (!buffer) return {std::nullopt, false};
    lastingBuffer_ = nullptr;
    lastingImage_ = {};
  }
  // The surface is the image's size in desktop pixels: the compositor
  // shows a denser image as it is on an output of that scale.
  // A buffer must be a whole number of desktop pixels at its scale, or
  // the compositor ends the connection; such an image is shown as drawn.
  // A frame resampled to a fractional scale (50 x 50 for 40 x 40 desktop
  // pixels at 1.25) has no whole scale: its buffer stays at scale 1 and
  // the viewport gives the surface its desktop size, which the compositor
  // fills with the buffer's pixels one to one. The core sends such frames
  // only where there is a viewporter.
  const bool fractional = image.scale > 0 && owner_.Globals().viewporter;
  int density = image.scale > 0 ? 1 : std::max(image.density, 1);
  if (image.width % density != 0 || image.height % density != 0) density = 1;
  const PixelSize size = fractional ? image.DesktopSize()
                                    : PixelSize{(image.width + density - 1) / density,
                                                (image.height + density - 1) / density};
  const PixelSize viewport = fractional ? size : PixelSize{};
  const bool resized = size != size_;
  size_ = size;
  if (density != density_) {
    density_ = density;
    for (const Piece& piece : pieces_) wl_surface_set_buffer_scale(piece.surface, density_);
  }
  if (viewport != viewport_) {
    viewport_ = viewport;
    for (Piece& piece : pieces_) SetViewport(piece);
  }
  if (resized) PlacePieces();
  // While the input watch lasts the outline is only asked for when the
  // pointer is over the watch: built then, not on every frame.
  maskCurrent_ = false;
  if (!owner_.InputWatched()) CurrentMask();
  SendInputRegion(false);
  for (const Piece& piece : pieces_) {
    wl_surface_attach(piece.surface, buffer, 0, 0);
    wl_surface_damage(piece.surface, 0, 0, size_.width, size_.height);
    wl_surface_commit(piece.surface);
    owner_.ParentChanged(piece.parent);
  }
  return {};
}

wl_region* WaylandLadybugWindow::InputRegion() {
  if (owner_.InputWatched() || !maskSent_) return owner_.InputRegions().Empty();
  return owner_.InputRegions().RegionOf(sentMask_);
}

void WaylandLadybugWindow::SendInputRegion(bool force) {
  if (owner_.InputWatched()) {
    if (force || maskSent_) {
      for (const Piece& piece : pieces_) {
        wl_surface_set_input_region(piece.surface, owner_.InputRegions().Empty());
      }
    }
    maskSent_ = false;
    return;
  }
  // A new region is sent only when the outline changed; the regions of
  // the outlines seen so far are kept on the compositor's side.
  const AlphaMask& mask = CurrentMask();
  if (!force && maskSent_ && mask == sentMask_) return;
  sentMask_ = mask;
  maskSent_ = true;
  for (const Piece& piece : pieces_) {
    wl_surface_set_input_region(piece.surface, owner_.InputRegions().RegionOf(mask));
  }
}

const AlphaMask& WaylandLadybugWindow::CurrentMask() {
  if (!maskCurrent_) {
    const FrameImageView latest = LatestImage();
    if (latest.pixels && viewport_.width > 0) {
      mask_.Build(latest, kInputAlphaThreshold, viewport_);
    } else if (latest.pixels) {
      mask_.Build(latest, kInputAlphaThreshold, latest.density);
    } else {
      mask_ = AlphaMask();
    }
    maskCurrent_ = true;
  }
  return mask_;
}

wl_buffer* WaylandLadybugWindow::LatestBuffer() const {
  return lastingBuffer_ ? lastingBuffer_ : buffers_.Latest();
}

FrameImageView WaylandLadybugWindow::LatestImage() const {
  return lastingBuffer_ ? lastingImage_ : buffers_.LatestImage();
}

bool WaylandLadybugWindow::Shows(ScreenPoint point) {
  return !pieces_.empty() && CurrentMask().Contains(point.x - position_.x, point.y - position_.y);
}

void WaylandLadybugWindow::InputWatchChanged() {
  if (hidden_) return;
  SendInputRegion(true);
  for (const Piece& piece : pieces_) {
    wl_surface_commit(piece.surface);
    owner_.ParentChanged(piece.parent);
  }
}

void WaylandLadybugWindow::ShowAndRaise() {
  if (hidden_) return;  // a ladybug closed by a double-click stays closed
  if (!shown_) {
    shown_ = true;
    PlacePieces();
    return;
  }
  for (const Piece& piece : pieces_) {
    wl_subsurface_place_above(piece.subsurface, piece.parent);
    owner_.ParentChanged(piece.parent);
  }
}

void WaylandLadybugWindow::Hide() {
  if (hidden_) return;
  hidden_ = true;
  RemovePieces();
}

void WaylandLadybugWindow::SetTopmost(bool onTop) {
  if (onTop == topmost_) return;
  topmost_ = onTop;
  // The pieces move to the other layer's parents.
  RemovePieces();
  PlacePieces();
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
