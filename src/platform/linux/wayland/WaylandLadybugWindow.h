// One ladybug on Wayland: on each output that shows part of it, a wl_surface
// that is a synchronised subsurface of that output's ladybug layer surface
// (the overlay layer when always on top, the bottom layer otherwise), so
// that a ladybug crossing from one output to the next is seen whole on
// both. Moves are subsurface positions; a kept frame is shown from the
// connection's one buffer of it, any other frame goes into shared-memory
// buffers of the ladybug's own that the compositor has released; one buffer
// is shown by every piece, and everything takes effect when the owner
// commits the parents, once per wake-up of the message loop. A frame drawn
// at a whole density is shown at that buffer scale; one resampled to an
// output's fractional scale is shown through a viewport of the ladybug's
// desktop size, so that the compositor maps it pixel for pixel. Pointer
// input is taken over the frame's non-transparent pixels only. A layer
// surface has no task-bar entry, by construction.
#pragma once

#include <wayland-client.h>

#include <memory>
#include <vector>

#include "display/AlphaRegion.h"
#include "platform.h"
#include "wayland/LadybugSurfaceParent.h"
#include "wayland/ShmBufferPool.h"

namespace dotwander {

class WaylandLadybugWindow final : public LadybugWindow {
 public:
  WaylandLadybugWindow(LadybugSurfaceParent& owner, LadybugWindowEvents& events);
  ~WaylandLadybugWindow() override;

  void MoveTo(ScreenPoint topLeft) override;
  PresentOutcome Present(const FrameImageView& image) override;
  void ShowAndRaise() override;
  void Hide() override;
  void SetTopmost(bool onTop) override;

  ScreenPoint Position() const { return position_; }
  // Pointer events, handed to the ladybug from the message loop (not from
  // inside the Wayland dispatch, where a box's nested loop must not run).
  void PointerMovedOver();
  void DoubleClicked();
  // Whether the ladybug shows a pixel at this point of the output.
  bool Shows(ScreenPoint point);
  // The input watch began or ended: while it lasts the ladybug takes no
  // pointer input, so that the watch's surface hears every move.
  void InputWatchChanged();
  // The outputs changed: the ladybug's pieces follow, and none is left on
  // an output that goes.
  void OutputsChanged() { PlacePieces(); }

 private:
  // The ladybug as one output shows it.
  struct Piece {
    wl_surface* parent = nullptr;
    ScreenPoint outputOrigin;
    wl_surface* surface = nullptr;
    wl_subsurface* subsurface = nullptr;
    wp_viewport* viewport = nullptr;  // made with the first fractional frame
  };
  // Makes the pieces match the outputs that show the ladybug now.
  void PlacePieces();
  void AddPiece(const LadybugSurfaceParent::ParentOnOutput& where);
  void RemovePiece(Piece& piece);
  void RemovePieces();
  void PositionPiece(const Piece& piece);
  // Gives the piece the viewport the frame shown last needs, or lets it
  // take its size from the buffer again.
  void SetViewport(Piece& piece);
  // The input region the pieces take now.
  wl_region* InputRegion();
  void SendInputRegion(bool force);
  // The outline of the frame shown last.
  const AlphaMask& CurrentMask();
  // The buffer and the pixels of the frame shown last (null and empty
  // before the first).
  wl_buffer* LatestBuffer() const;
  FrameImageView LatestImage() const;

  LadybugSurfaceParent& owner_;
  LadybugWindowEvents& events_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<Piece> pieces_;
  // The parents that should hold a piece; kept to spare an allocation on
  // every step.
  std::vector<LadybugSurfaceParent::ParentOnOutput> wantedParents_;
  ShmBufferPool buffers_;
  // Set while the frame shown last is a kept one: its shared buffer, and
  // the frame itself, whose pixels stay valid for good.
  wl_buffer* lastingBuffer_ = nullptr;
  FrameImageView lastingImage_;
  ScreenPoint position_;
  PixelSize size_;   // in desktop pixels
  int density_ = 1;  // the buffer's scale: image pixels a desktop pixel
  // The surface's size while a frame at a fractional scale is shown
  // through a viewport; empty while the buffer's scale gives the size.
  PixelSize viewport_;
  bool topmost_ = false;
  bool shown_ = false;
  bool hidden_ = false;  // for good, after a double-click
  AlphaMask mask_;
  bool maskCurrent_ = true;  // whether mask_ is the latest frame's outline
  AlphaMask sentMask_;
  bool maskSent_ = false;
};

}  // namespace dotwander
