/*
 * Both entry points borrow the xcb connection Qt already holds, intern the atoms they need and
 * change properties on the dialog's native window; without a connection or an atom they return and
 * change nothing. Skipping the taskbar takes two routes, a property write and, for a visible
 * window, a client message sent to the root window. The title bar request is a property write
 * alone. Each ends with a flush, since requests otherwise wait in xcb's output buffer.
 */
#include "qt/dialog/X11WindowHints.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>

#include "x11/Xcb.h"

namespace dotwander {
namespace {

bool HasAtom(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
             xcb_atom_t wanted) {
  const auto reply =
      xcb::GetReply(xcb_get_property_reply, connection,
                    xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024));
  // A property that does not exist is answered with format 0, so it reads as a list without the
  // atom.
  if (!reply || reply->format != 32) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes and an atom takes four: 12 bytes are 3 atoms.
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  for (int i = 0; i < count; ++i)
    if (atoms[i] == wanted) return true;
  return false;
}

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
  const auto reply =
      xcb::GetReply(xcb_query_tree_reply, connection, xcb_query_tree(connection, window));
  return reply ? reply->root : xcb_window_t{XCB_WINDOW_NONE};
}

void AskWindowManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t state,
                      xcb_atom_t skipTaskbar) {
  constexpr std::uint32_t kNetWmStateAdd = 1;
  constexpr std::uint32_t kSourceApplication = 1;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = state;
  message.data.data32[0] = kNetWmStateAdd;
  // data32[2] stays zero: the message has room for a second state, and this one names a single
  // state.
  message.data.data32[1] = skipTaskbar;
  message.data.data32[3] = kSourceApplication;
  // A window manager listens on the root window through these two masks; the message's own window
  // field says which window is meant.
  xcb_send_event(connection, 0, RootOf(connection, window),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
}

xcb_connection_t* X11Connection() {
  // Null when Qt runs on another platform, such as Wayland.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

void SkipTaskbar(QWidget& window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  // winId() creates the native window if there is none yet, so the property can be set before the
  // first show.
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t state = xcb::InternAtom(connection, "_NET_WM_STATE");
  const xcb_atom_t skipTaskbar = xcb::InternAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
  if (state == XCB_ATOM_NONE || skipTaskbar == XCB_ATOM_NONE) return;

  // The property is what a window manager reads when it maps the window
  // (and all there is without one); a mapped window's state belongs to the
  // window manager, which is asked as well.
  if (!HasAtom(connection, id, state, skipTaskbar))
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1,
                        &skipTaskbar);
  if (window.isVisible()) AskWindowManager(connection, id, state, skipTaskbar);
  xcb_flush(connection);
}

void AskForTitleBarWithoutButtons(QWidget& window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  const xcb_atom_t motifHints = xcb::InternAtom(connection, "_MOTIF_WM_HINTS");
  if (motifHints == XCB_ATOM_NONE) return;
  enum : std::uint32_t {
    kHintFunctions = 1,
    kHintDecorations = 2,
    kFunctionMove = 4,
    kDecorationBorder = 2,
    kDecorationTitle = 8,
  };
  // This comes to {3, 4, 10, 0, 0}: 3 marks the functions and decorations fields as filled in, 4
  // permits moving, and 10 is border 2 plus title 8.
  const std::uint32_t hints[5] = {kHintFunctions | kHintDecorations, kFunctionMove,
                                  kDecorationBorder | kDecorationTitle, 0, 0};
  const auto id = static_cast<xcb_window_t>(window.winId());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motifHints, motifHints, 32, 5, hints);
  xcb_flush(connection);
}

}  // namespace dotwander
