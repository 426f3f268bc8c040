/*
 * Keeps one yes-or-no answer current. The constructor subscribes to owner changes of a selection
 * and then reads its owner once; after that HandleEvent updates the answer from the notifications
 * it is passed. onChange_ runs when the answer flips, not for the starting value, which Composited
 * gives. Without XFixes the first reading stands.
 */
#include "x11/CompositorWatch.h"

#include <xcb/xfixes.h>

#include <string>

#include "x11/Xcb.h"

namespace dotwander {

CompositorWatch::CompositorWatch(xcb_connection_t* connection, xcb_window_t root, int screenNumber,
                                 std::function<void(bool)> onChange)
    : connection_(connection), onChange_(std::move(onChange)) {
  selection_ = xcb::InternAtom(connection, "_NET_WM_CM_S" + std::to_string(screenNumber));
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
  if (selection_ != XCB_NONE && xfixes && xfixes->present) {
    // XFixes answers nothing until the client has said which version it speaks.
    const auto version = xcb::GetReply(xcb_xfixes_query_version_reply, connection,
                                       xcb_xfixes_query_version(connection, 5, 0));
    if (version) {
      xfixesFirstEvent_ = xfixes->first_event;
      xcb_xfixes_select_selection_input(
          connection, root, selection_,
          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
      watching_ = true;
    }
  }
  // Read after subscribing, so that an owner change in between still arrives as an event; the
  // other order could miss it.
  composited_ = ReadOwner();
}

bool CompositorWatch::ReadOwner() const {
  if (selection_ == XCB_NONE) return false;
  const auto reply = xcb::GetReply(xcb_get_selection_owner_reply, connection_,
                                   xcb_get_selection_owner(connection_, selection_));
  return reply && reply->owner != XCB_NONE;
}

bool CompositorWatch::HandleEvent(const xcb_generic_event_t& event) {
  // The mask drops the bit that marks events sent by another client; the server assigns XFixes its
  // event numbers at run time, hence the base.
  if (!watching_ ||
      (event.response_type & 0x7F) != xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
    return false;
  }
  auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
  if (notify.selection != selection_) return false;
  // A destroyed owner window or a closed client counts as no owner. One manager replacing another
  // leaves the answer true, so nothing is reported.
  const bool composited =
      notify.subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify.owner != XCB_NONE;
  if (composited != composited_) {
    composited_ = composited;
    onChange_(composited);
  }
  return true;
}

}  // namespace dotwander
