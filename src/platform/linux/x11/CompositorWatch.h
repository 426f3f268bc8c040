// Whether a compositing manager runs on the screen: it owns the selection
// _NET_WM_CM_S<screen> while it does. XFixes tells when the owner changes,
// so ladybugs can switch between per-pixel alpha and a shaped outline while
// the program runs.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>

namespace dotwander {

class CompositorWatch {
 public:
  CompositorWatch(xcb_connection_t* connection, xcb_window_t root, int screenNumber,
                  std::function<void(bool composited)> onChange);

  bool Composited() const { return composited_; }
  // Takes the selection-owner notifications; false for other events.
  bool HandleEvent(const xcb_generic_event_t& event);

 private:
  bool ReadOwner() const;

  xcb_connection_t* connection_;
  xcb_atom_t selection_ = XCB_NONE;
  std::uint8_t xfixesFirstEvent_ = 0;
  bool watching_ = false;
  bool composited_ = false;
  std::function<void(bool)> onChange_;
};

}  // namespace dotwander
