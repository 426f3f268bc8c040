// Where ladybug windows lie in the stacking order. They bypass the window
// manager (a tiling one would otherwise tile them into columns), so no
// window manager keeps them above or below anything and it stacks its own
// windows without regard to them. Ladybugs "on top" are raised again
// whenever the window manager restacks; the others take the top of the
// ordinary windows' layer, under the windows it keeps above the rest
// (panels, windows "always on top"), and go under every window it raises
// after them, as an ordinary window would.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace dotwander {

class X11Stacking {
 public:
  explicit X11Stacking(xcb_connection_t* connection);

  struct Ladybug {
    xcb_window_t window;
    bool onTop;
  };
  // Puts the window at the top of everything (onTop) or at the top of the
  // ordinary windows' layer.
  // `ladybugs` are all of them, the window among them.
  void PlaceAtTopOfLayer(xcb_window_t window, bool onTop, const std::vector<Ladybug>& ladybugs);
  // The window manager changed the stacking: windows it raised come above
  // the ladybugs that are not on top, and the ladybugs on top above all.
  void Restack(const std::vector<Ladybug>& ladybugs);

 private:
  void FindRoot(xcb_window_t anyWindow);
  std::vector<xcb_window_t> RootChildrenBottomToTop();
  // The root's child that holds the window (its frame, under a window
  // manager that reparents).
  xcb_window_t TopLevelOf(xcb_window_t window);
  // The lowest top-level window that the window manager keeps above the
  // ordinary ones, or none.
  xcb_window_t LowestKeptAbove(const std::vector<xcb_window_t>& bottomToTop);
  bool KeptAbove(xcb_window_t client);
  // The top-level windows of the window manager's desktop windows.
  std::vector<xcb_window_t> DesktopWindows();
  // Whether the window is shown and the window manager's (not one that
  // bypasses it).
  bool ShownByWindowManager(xcb_window_t topLevel);
  std::vector<xcb_window_t> AtomList(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
  bool HasAtom(xcb_window_t window, xcb_atom_t property, xcb_atom_t wanted);
  void StackRelative(xcb_window_t window, xcb_window_t sibling, std::uint32_t mode);
  // The stacking order, without ladybugs, as last seen.
  void RememberOthers(const std::vector<xcb_window_t>& bottomToTop,
                      const std::vector<Ladybug>& ladybugs);

  xcb_connection_t* connection_;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t clientList_;
  xcb_atom_t wmState_;
  xcb_atom_t stateAbove_;
  xcb_atom_t windowType_;
  xcb_atom_t typeDock_;
  xcb_atom_t typeDesktop_;
  std::vector<xcb_window_t> others_;
  std::optional<xcb_window_t> lowestKeptAbove_;
};

}  // namespace dotwander
