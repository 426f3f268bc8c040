// One ladybug's window on X11: a borderless, depth-32 QWindow that bypasses
// the window manager (override-redirect): a tiling window manager would
// otherwise make it a column of the screen, and none puts it in a task bar
// or pager or gives it the focus. Qt makes and maps it; frames, moves,
// sizes, shapes and stacking go to the X server directly, because Qt's own
// paths rewrite window-manager hints and copy images on every call, which
// 99 ladybugs ticking every 20 ms cannot afford.
//
// The window lives in device pixels: it is as large as the image it shows,
// pixel for pixel, whatever the image's density and the monitor's scale
// (an image drawn for another scale is shown at its own size, never
// resampled), and it is placed where the host puts the desktop point the
// core asks for. Qt's geometry, in its own scaled units, cannot hold an odd
// size at 2x, so Qt is never asked to place or size it.
#pragma once

#include <xcb/xcb.h>

#include <QWindow>
#include <cstdint>
#include <string>
#include <vector>

#include "display/AlphaRegion.h"
#include "platform.h"
#include "x11/ExposureCoverage.h"
#include "x11/X11FrameStore.h"

namespace dotwander {

class X11LadybugWindowServices;

class X11LadybugWindow final : public QWindow, public LadybugWindow {
 public:
  X11LadybugWindow(const std::string& name, LadybugWindowEvents& events,
                   X11LadybugWindowServices& host);
  ~X11LadybugWindow() override;

  void MoveTo(ScreenPoint topLeft) override;
  PresentOutcome Present(const FrameImageView& image) override;
  void ShowAndRaise() override;
  void Hide() override;
  void SetTopmost(bool onTop) override;

  xcb_window_t NativeWindow() const { return window_; }
  bool OnTop() const { return onTop_; }

  // Sends the last frame again, in the host's current way of showing it.
  void Repaint();
  // The pointer moved somewhere: an input shape left stale while it was
  // far away is brought up to date when it comes near.
  void PointerMoved();

 protected:
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
  void exposeEvent(QExposeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // Writes the window's state for pagers, compositing managers and tools:
  // nobody else does for a window that bypasses the window manager.
  void WriteState();
  void StopStructureEvents();
  void Resize(int width, int height);
  // What was last sent as one kind of shape.
  struct SentShape {
    AlphaMask mask;
    bool sent = false;
  };
  // The shown frame's outline of pixels with at least `minimumAlpha`:
  // kept with a lasting frame, otherwise built into the window's own (its
  // mask only: SendShape makes the rectangles when they are to be sent).
  const FrameOutline& OutlineOfFrame(std::uint8_t minimumAlpha);
  void SendShape(std::uint8_t kind, std::uint8_t minimumAlpha, SentShape& last);
  void UpdateInputShape();
  void ClearBoundingShape();
  // Paints the whole window with the frame, as a shaped window or a window
  // with per-pixel alpha shows it.
  void Paint(bool shaped);
  bool HasFrame() const { return frame_.pixels != nullptr; }

  LadybugWindowEvents& events_;
  X11LadybugWindowServices& host_;
  xcb_window_t window_ = XCB_NONE;
  bool mappedOnce_ = false;
  bool hidden_ = false;
  bool onTop_ = false;
  bool structureEventsStopped_ = false;
  int x_ = 0;  // root coordinates, device pixels
  int y_ = 0;
  int width_ = 0;  // of the frame shown; 0 until the first
  int height_ = 0;

  // The last frame, premultiplied, for exposures and for a change between
  // composited and shaped display. A lasting one is only pointed at; any
  // other is copied into `frameCopy_`.
  FrameImageView frame_;
  std::vector<std::uint8_t> frameCopy_;
  // The copy as a shaped window shows it (colour without premultiplication).
  std::vector<std::uint8_t> shapedFrame_;
  FrameOutline outline_;  // of a frame that is not lasting
  SentShape inputShape_;
  bool inputShapeStale_ = false;
  SentShape boundingShape_;
  bool boundingShaped_ = false;
  bool exposedOnce_ = false;
  ExposureCoverage painted_;
};

}  // namespace dotwander
