/*
 * Keeps an invisible 1 by 1 window whose purpose is to hold the keyboard focus. The constructor
 * creates it unmapped and sets all its properties first, so that they are in place when the window
 * manager meets it. Show maps it and asks for activation, Hide unmaps it, and shown_ turns
 * repeated calls into no-ops. The connection is borrowed: the destructor destroys the window and
 * leaves the connection open.
 */
#include "x11/XwaylandFocusWindow.h"

#include <xcb/shape.h>

#include <array>
#include <cstdint>

#include "display/DisplayChoice.h"
#include "x11/Xcb.h"

namespace dotwander {
namespace {

void SetAtoms(xcb_connection_t* connection, xcb_window_t window, const char* property,
              std::initializer_list<const char*> names) {
  // Room for four atoms, so a caller may pass at most four names; only the first `count` are sent.
  std::array<xcb_atom_t, 4> atoms{};
  std::uint32_t count = 0;
  for (const char* name : names) atoms[count++] = xcb::InternAtom(connection, name);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                      xcb::InternAtom(connection, property), XCB_ATOM_ATOM, 32, count,
                      atoms.data());
}

}  // namespace

bool XwaylandFocusWindow::InWaylandSession() { return IsWaylandSession(ReadSessionEnvironment()); }

XwaylandFocusWindow::XwaylandFocusWindow(xcb_connection_t* connection, xcb_window_t root)
    : connection_(connection), root_(root), window_(xcb_generate_id(connection)) {
  // Override-redirect is not set, unlike on windows that bypass the window manager, so this one is
  // managed and can be given the focus.
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
  const char name[] = "dotwander";
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME,
                      XCB_ATOM_STRING, 8, sizeof name - 1, name);
  const char windowClass[] = "dotwander\0Dotwander";
  // WM_CLASS holds two strings, each ended by a null. sizeof counts the last null as well, 9 + 1 +
  // 9 + 1 = 20 bytes, whereas the name above is sent without its own.
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS,
                      XCB_ATOM_STRING, 8, sizeof windowClass, windowClass);
  // WM_HINTS: the input field set, and true: the window takes the focus.
  const std::array<std::uint32_t, 9> hints{1, 1, 0, 0, 0, 0, 0, 0, 0};
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_HINTS,
                      XCB_ATOM_WM_HINTS, 32, hints.size(), hints.data());
  // Motif hints: decorations given, none.
  const std::array<std::uint32_t, 5> motif{2, 0, 0, 0, 0};
  // This property uses the same atom as its name and as its type.
  const xcb_atom_t motifAtom = xcb::InternAtom(connection_, "_MOTIF_WM_HINTS");
  xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, motifAtom, motifAtom, 32,
                      motif.size(), motif.data());
  SetAtoms(connection_, window_, "_NET_WM_STATE",
           {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
  // A dialog: focused when it is shown as a normal window is, and floated
  // rather than tiled where a tiling compositor runs Xwayland.
  SetAtoms(connection_, window_, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DIALOG"});
  // Nothing shown, nothing that takes a click.
  xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                       XCB_CLIP_ORDERING_UNSORTED, window_, 0, 0, 0, nullptr);
  xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                       XCB_CLIP_ORDERING_UNSORTED, window_, 0, 0, 0, nullptr);
  // Looked up here so that Show need not wait for a reply.
  activeWindow_ = xcb::InternAtom(connection_, "_NET_ACTIVE_WINDOW");
}

XwaylandFocusWindow::~XwaylandFocusWindow() {
  xcb_destroy_window(connection_, window_);
  xcb_flush(connection_);
}

void XwaylandFocusWindow::Show() {
  // A second call would otherwise ask for the focus again.
  if (shown_) return;
  shown_ = true;
  xcb_map_window(connection_, window_);
  // Source 2, a pager: the user asked for it, which focus-stealing
  // prevention lets through.
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window_;
  message.type = activeWindow_;
  message.data.data32[0] = 2;
  message.data.data32[1] = XCB_CURRENT_TIME;
  // The event goes to the root with the substructure masks, because that is where a window manager
  // listens for such requests; message.window names the window meant. It follows the map request,
  // so the window is asked to be shown before it is asked to be active.
  xcb_send_event(connection_, 0, root_,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection_);
}

void XwaylandFocusWindow::Hide() {
  if (!shown_) return;
  shown_ = false;
  xcb_unmap_window(connection_, window_);
  // Sends the request at once; otherwise it could wait in the buffer and the window would keep the
  // focus meanwhile.
  xcb_flush(connection_);
}

}  // namespace dotwander
