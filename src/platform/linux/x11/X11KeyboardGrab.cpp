#include "x11/X11KeyboardGrab.h"

#include <chrono>

#include "x11/Xcb.h"

namespace dotwander {
namespace {

// How often a refused grab is asked for again: a key pressed in between
// still ends run mode (the input watch sees it), it only reaches the
// program that had the keyboard.
constexpr auto kRetryInterval = std::chrono::milliseconds(100);

}  // namespace

X11KeyboardGrab::X11KeyboardGrab(xcb_connection_t* connection, xcb_window_t root,
                                 std::function<void()> afterRoundTrip)
    : connection_(connection), root_(root), afterRoundTrip_(std::move(afterRoundTrip)) {
  retry_.setInterval(kRetryInterval);
  connect(&retry_, &QTimer::timeout, this, [this] { TryGrab(); });
  if (XwaylandFocusWindow::InWaylandSession()) {
    focusWindow_ = std::make_unique<XwaylandFocusWindow>(connection_, root_);
  }
}

X11KeyboardGrab::~X11KeyboardGrab() { Release(); }

void X11KeyboardGrab::Hold() {
  if (wanted_) return;
  wanted_ = true;
  TryGrab();
}

void X11KeyboardGrab::TryGrab() {
  if (!wanted_ || pauses_ > 0) return;
  if (focusWindow_) focusWindow_->Show();
  if (held_) return;
  // owner_events false: every key event goes to the root window, ours,
  // whichever window has the focus.
  const auto reply = xcb::GetReply(xcb_grab_keyboard_reply, connection_,
                                   xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  afterRoundTrip_();
  held_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
  // AlreadyGrabbed or Frozen: another client has the keyboard for now.
  // A broken connection never grants it: no use asking again.
  if (held_ || xcb_connection_has_error(connection_)) {
    retry_.stop();
  } else if (!retry_.isActive()) {
    retry_.start();
  }
}

void X11KeyboardGrab::Release() {
  if (!wanted_) return;
  wanted_ = false;
  Ungrab();
}

void X11KeyboardGrab::Pause(bool paused) {
  // Boxes may open over boxes: the last to close takes the keyboard back.
  pauses_ += paused ? 1 : -1;
  if (pauses_ > 0) {
    Ungrab();
  } else {
    pauses_ = 0;
    TryGrab();
  }
}

void X11KeyboardGrab::Ungrab() {
  retry_.stop();
  if (focusWindow_) focusWindow_->Hide();
  if (!held_) return;
  held_ = false;
  xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
  xcb_flush(connection_);
}

}  // namespace dotwander
