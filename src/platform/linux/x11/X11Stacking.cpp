/*
 * Moves ladybug windows among the root's children: it reads the current order from the server,
 * works out where they belong, and sends configure requests for ladybugs alone. Two things last
 * between calls: others_, the order of the remaining windows as last seen, and lowestKeptAbove_,
 * the cached upper edge of the ordinary layer. PlaceAtTopOfLayer refreshes the first and fills the
 * second when needed; Restack compares the new order with others_ to learn what was raised, and
 * drops the cached edge. The root is learned from the first window placed, and until then Restack
 * finds no order and moves nothing.
 */
#include "x11/X11Stacking.h"

#include <algorithm>

#include "x11/Xcb.h"

namespace dotwander {
namespace {

bool IsLadybug(xcb_window_t window, const std::vector<X11Stacking::Ladybug>& ladybugs) {
  return std::any_of(ladybugs.begin(), ladybugs.end(),
                     [window](const X11Stacking::Ladybug& l) { return l.window == window; });
}

// Orders run from bottom to top, so a greater index means higher up; -1 means the window is not in
// the list.
std::ptrdiff_t IndexOf(const std::vector<xcb_window_t>& order, xcb_window_t window) {
  const auto found = std::find(order.begin(), order.end(), window);
  return found == order.end() ? -1 : found - order.begin();
}

// The windows of `now` that were raised since `before`: new ones, and those
// that went above a window that was above them.
std::vector<xcb_window_t> Raised(const std::vector<xcb_window_t>& before,
                                 const std::vector<xcb_window_t>& now) {
  std::vector<xcb_window_t> raised;
  for (std::size_t i = 0; i < now.size(); ++i) {
    const std::ptrdiff_t was = IndexOf(before, now[i]);
    bool rose = was < 0;
    // With A B C before and B C A now, A was at 0 and now has B, once at 1, below it, so only A
    // counts as raised. A new window below has index -1, which is never greater, so it does not
    // make the windows above it look raised.
    for (std::size_t j = 0; j < i && !rose; ++j) rose = IndexOf(before, now[j]) > was;
    if (rose) raised.push_back(now[i]);
  }
  return raised;
}

}  // namespace

X11Stacking::X11Stacking(xcb_connection_t* connection)
    : connection_(connection),
      clientList_(xcb::InternAtom(connection, "_NET_CLIENT_LIST")),
      wmState_(xcb::InternAtom(connection, "_NET_WM_STATE")),
      stateAbove_(xcb::InternAtom(connection, "_NET_WM_STATE_ABOVE")),
      windowType_(xcb::InternAtom(connection, "_NET_WM_WINDOW_TYPE")),
      typeDock_(xcb::InternAtom(connection, "_NET_WM_WINDOW_TYPE_DOCK")),
      typeDesktop_(xcb::InternAtom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP")) {}

void X11Stacking::FindRoot(xcb_window_t anyWindow) {
  // Asked once and then kept; after a failed reply root_ stays XCB_NONE and the next placement
  // asks again.
  if (root_ != XCB_NONE) return;
  const auto tree =
      xcb::GetReply(xcb_query_tree_reply, connection_, xcb_query_tree(connection_, anyWindow));
  if (tree) root_ = tree->root;
}

std::vector<xcb_window_t> X11Stacking::RootChildrenBottomToTop() {
  if (root_ == XCB_NONE) return {};
  const auto tree =
      xcb::GetReply(xcb_query_tree_reply, connection_, xcb_query_tree(connection_, root_));
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return {children, children + xcb_query_tree_children_length(tree.get())};
}

xcb_window_t X11Stacking::TopLevelOf(xcb_window_t window) {
  // Climbs parent by parent until the root is the parent, at most eight levels. A window that
  // vanished meanwhile yields XCB_NONE, which IndexOf does not find in an order of real windows.
  for (int depth = 0; depth < 8; ++depth) {
    const auto tree =
        xcb::GetReply(xcb_query_tree_reply, connection_, xcb_query_tree(connection_, window));
    if (!tree) return XCB_NONE;
    if (tree->parent == root_) return window;
    window = tree->parent;
  }
  return XCB_NONE;
}

std::vector<xcb_window_t> X11Stacking::AtomList(xcb_window_t window, xcb_atom_t property,
                                                xcb_atom_t type) {
  const auto reply =
      xcb::GetReply(xcb_get_property_reply, connection_,
                    xcb_get_property(connection_, 0, window, property, type, 0, 4096));
  // A property that is not set comes back with format 0 and so ends here as an empty list.
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes: 12 bytes make three values.
  return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

bool X11Stacking::HasAtom(xcb_window_t window, xcb_atom_t property, xcb_atom_t wanted) {
  const auto atoms = AtomList(window, property, XCB_ATOM_ATOM);
  return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

std::vector<xcb_window_t> X11Stacking::DesktopWindows() {
  std::vector<xcb_window_t> desktops;
  for (const xcb_window_t client : AtomList(root_, clientList_, XCB_ATOM_WINDOW))
    if (HasAtom(client, windowType_, typeDesktop_)) desktops.push_back(TopLevelOf(client));
  return desktops;
}

bool X11Stacking::ShownByWindowManager(xcb_window_t topLevel) {
  const auto attributes = xcb::GetReply(xcb_get_window_attributes_reply, connection_,
                                        xcb_get_window_attributes(connection_, topLevel));
  // Windows with override_redirect set bypass the window manager, as menus do, and unmapped ones
  // cover nothing.
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
         !attributes->override_redirect;
}

bool X11Stacking::KeptAbove(xcb_window_t client) {
  // A dock counts by its type alone, whether or not it also carries the above state.
  return HasAtom(client, wmState_, stateAbove_) || HasAtom(client, windowType_, typeDock_);
}

xcb_window_t X11Stacking::LowestKeptAbove(const std::vector<xcb_window_t>& bottomToTop) {
  // Only the window manager's clients can be kept above by it; without a
  // window manager there are none.
  std::ptrdiff_t lowest = -1;
  // The client list is not read as a stacking order: each kept-above client is looked up in
  // bottomToTop and the smallest index wins. Clients whose top-level window is not in that
  // snapshot are skipped.
  for (const xcb_window_t client : AtomList(root_, clientList_, XCB_ATOM_WINDOW)) {
    if (!KeptAbove(client)) continue;
    const std::ptrdiff_t at = IndexOf(bottomToTop, TopLevelOf(client));
    if (at >= 0 && (lowest < 0 || at < lowest)) lowest = at;
  }
  return lowest < 0 ? xcb_window_t{XCB_NONE} : bottomToTop[static_cast<std::size_t>(lowest)];
}

void X11Stacking::StackRelative(xcb_window_t window, xcb_window_t sibling, std::uint32_t mode) {
  // Without a sibling the mode applies to the whole stack, so XCB_STACK_MODE_ABOVE puts the window
  // at the very top.
  if (sibling == XCB_NONE) {
    xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
    return;
  }
  const std::uint32_t values[] = {sibling, mode};
  xcb_configure_window(connection_, window,
                       XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
}

void X11Stacking::RememberOthers(const std::vector<xcb_window_t>& bottomToTop,
                                 const std::vector<Ladybug>& ladybugs) {
  others_.clear();
  for (const xcb_window_t window : bottomToTop)
    if (!IsLadybug(window, ladybugs)) others_.push_back(window);
}

void X11Stacking::PlaceAtTopOfLayer(xcb_window_t window, bool onTop,
                                    const std::vector<Ladybug>& ladybugs) {
  FindRoot(window);
  const std::vector<xcb_window_t> order = RootChildrenBottomToTop();
  // Every window there is now was there before this ladybug took its place.
  RememberOthers(order, ladybugs);
  // Found once per stacking the window manager makes: 99 ladybugs are
  // created in a row.
  if (!onTop && !lowestKeptAbove_) lowestKeptAbove_ = LowestKeptAbove(order);
  // The optional is read only when onTop is false, and then the line before has filled it.
  // XCB_NONE is cached too, meaning that nothing is kept above, so that answer is not searched for
  // again.
  const xcb_window_t keptAbove = onTop ? xcb_window_t{XCB_NONE} : *lowestKeptAbove_;
  if (keptAbove == XCB_NONE) {
    StackRelative(window, XCB_NONE, XCB_STACK_MODE_ABOVE);
  } else {
    StackRelative(window, keptAbove, XCB_STACK_MODE_BELOW);
  }
  xcb_flush(connection_);
}

void X11Stacking::Restack(const std::vector<Ladybug>& ladybugs) {
  // The window manager's change may have moved this edge, so the next placement must look for it
  // anew.
  lowestKeptAbove_.reset();
  const std::vector<xcb_window_t> order = RootChildrenBottomToTop();
  // Copied before RememberOthers overwrites it; otherwise the new order would be compared with
  // itself and nothing would seem raised.
  const std::vector<xcb_window_t> before = others_;
  RememberOthers(order, ladybugs);
  std::vector<xcb_window_t> raised = Raised(before, others_);
  // A desktop window (the icons on the background) stays at the bottom,
  // whenever it came.
  const std::vector<xcb_window_t> desktops = DesktopWindows();
  // Left in, a desktop window that has just appeared would be the lowest one raised and draw the
  // ladybugs beneath the background.
  std::erase_if(raised, [&](xcb_window_t window) { return IndexOf(desktops, window) >= 0; });

  // Under the lowest window raised, in the order they had among themselves.
  std::ptrdiff_t lowestRaised = -1;
  for (const xcb_window_t window : raised) {
    const std::ptrdiff_t at = IndexOf(order, window);
    if (at >= 0 && (lowestRaised < 0 || at < lowestRaised)) lowestRaised = at;
  }
  // Ladybugs on top go above the window manager's windows, not above
  // menus and the like that bypass it as they do.
  std::ptrdiff_t topManaged = -1;
  // Searches from the top and stops at the first match, since each check waits for the server. The
  // test comes before the decrement, so index 0 is still visited and the unsigned counter ends the
  // loop there.
  for (std::size_t i = order.size(); i-- > 0 && topManaged < 0;) {
    if (!IsLadybug(order[i], ladybugs) && ShownByWindowManager(order[i]))
      topManaged = static_cast<std::ptrdiff_t>(i);
  }

  // Going bottom to top keeps the ladybugs' own order, as each one lands directly under the same
  // sibling, above those moved before it. With L1 A L2 B L3 and A raised, L2 goes under A, then
  // L3, giving L1 L2 L3 A B; L1 was below A already and is left alone.
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto at = static_cast<std::ptrdiff_t>(i);
    const auto ladybug = std::find_if(ladybugs.begin(), ladybugs.end(),
                                      [&](const Ladybug& l) { return l.window == order[i]; });
    if (ladybug == ladybugs.end()) continue;
    if (ladybug->onTop) {
      // A ladybug already above the topmost managed window is not moved, so menus over it stay
      // over it. With no managed window shown, topManaged is -1 and none is raised.
      if (at < topManaged) StackRelative(ladybug->window, XCB_NONE, XCB_STACK_MODE_ABOVE);
    } else if (lowestRaised >= 0 && at > lowestRaised) {
      StackRelative(ladybug->window, order[static_cast<std::size_t>(lowestRaised)],
                    XCB_STACK_MODE_BELOW);
    }
  }
  xcb_flush(connection_);
}

}  // namespace dotwander
