// Looks at an X server the way the end-to-end tests need and the standard
// X utilities do not:
//   x11_probe shape <window> input|bounding   the shape's rectangles, "x y w h" a line
//   x11_probe pixels <x> <y> <width> <height> the screen's pixels as raw 32-bit BGRX
//   x11_probe owner <selection>               the selection owner's window id, 0 for none
//   x11_probe backdrop <rrggbb>               a screen-sized window of one colour at the
//                                             bottom of the stack, until stdin closes
//   x11_probe grab                            holds an active keyboard grab, as an open
//                                             menu does, until stdin closes
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "x11/Xcb.h"

namespace {

namespace xcb = dotwander::xcb;

// The message goes to stderr so that stdout carries only the data a test parses. The returned 2
// travels through the command functions and main() to become the exit status.
int Fail(const std::string& message) {
  std::fprintf(stderr, "x11_probe: %s\n", message.c_str());
  return 2;
}

// Any kind other than "input" selects the bounding shape, a misspelt one included. The rectangles
// lie inside the reply's own memory, so the reply has to stay alive until the loop has printed
// them.
int PrintShape(xcb_connection_t* connection, xcb_window_t window, const std::string& kind) {
  const std::uint8_t shapeKind = kind == "input" ? XCB_SHAPE_SK_INPUT : XCB_SHAPE_SK_BOUNDING;
  const auto reply = xcb::GetReply(xcb_shape_get_rectangles_reply, connection,
                                   xcb_shape_get_rectangles(connection, window, shapeKind));
  if (!reply) return Fail("no such window");
  const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(reply.get());
  const int count = xcb_shape_get_rectangles_rectangles_length(reply.get());
  for (int i = 0; i < count; ++i) {
    std::printf("%d %d %d %d\n", rectangles[i].x, rectangles[i].y, rectangles[i].width,
                rectangles[i].height);
  }
  return 0;
}

int PrintPixels(xcb_connection_t* connection, xcb_window_t root, char** argv) {
  const int x = std::atoi(argv[0]), y = std::atoi(argv[1]);
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  // The request carries position and size in 16 bits, hence the casts. Z_PIXMAP returns whole
  // pixels one after another rather than bit planes, and ~0u selects every plane.
  const auto image = xcb::GetReply(
      xcb_get_image_reply, connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<std::int16_t>(x),
                    static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height), ~0u));
  if (!image) return Fail("cannot read the screen there");
  const int length = xcb_get_image_data_length(image.get());
  // The caller relies on four bytes a pixel with no row padding. A 10 x 5 area must come back as
  // exactly 200 bytes; a 16-bit screen would give 100 and is refused here.
  if (length != width * height * 4) return Fail("the screen is not 32 bits per pixel");
  std::fwrite(xcb_get_image_data(image.get()), 1, static_cast<std::size_t>(length), stdout);
  return 0;
}

int PrintOwner(xcb_connection_t* connection, const std::string& selection) {
  const xcb_atom_t atom = xcb::InternAtom(connection, selection);
  if (atom == XCB_ATOM_NONE) return Fail("cannot intern " + selection);
  const auto owner = xcb::GetReply(xcb_get_selection_owner_reply, connection,
                                   xcb_get_selection_owner(connection, atom));
  // A request that fails prints 0 too, so the output alone does not tell it from a selection
  // nobody owns.
  std::printf("%u\n", owner ? owner->owner : 0u);
  return 0;
}

int Backdrop(xcb_connection_t* connection, const xcb_screen_t& screen, const std::string& colour) {
  // The hex digits become the pixel value unchanged: "ff8000" is 0xff8000, which shows as that
  // colour where the root visual keeps red in the high byte and blue in the low one.
  const auto rgb = static_cast<std::uint32_t>(std::stoul(colour, nullptr, 16));
  const xcb_window_t window = xcb_generate_id(connection);
  // The values must stand in the order of their mask bits, background pixel before
  // override-redirect. The 1 keeps a window manager from framing, moving or restacking the window.
  const std::uint32_t values[] = {rgb, 1};
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen.root, 0, 0,
                    screen.width_in_pixels, screen.height_in_pixels, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  const char* name = "x11_probe backdrop";
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                      8, static_cast<std::uint32_t>(std::strlen(name)), name);
  xcb_map_window(connection, window);
  // A new window starts on top of its siblings, so it has to be lowered explicitly. With no
  // sibling named, "below" means under all of them.
  const std::uint32_t below = XCB_STACK_MODE_BELOW;
  xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
  // A round trip, so that the window is up before "ready" is printed.
  xcb::GetReply(xcb_get_input_focus_reply, connection, xcb_get_input_focus(connection));
  std::printf("ready %u\n", window);
  std::fflush(stdout);
  // Input is read only to notice its end, and whatever arrives is thrown away. The window lives as
  // long as the connection, so returning to main(), which disconnects, removes it.
  char buffer[64];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  return 0;
}

int GrabKeyboard(xcb_connection_t* connection, xcb_window_t root) {
  // The 0 turns owner-events off, so key events are reported against the root window alone.
  // Asynchronous modes keep keyboard and pointer events flowing during the grab, which ends when
  // main() disconnects.
  const auto reply = xcb::GetReply(xcb_grab_keyboard_reply, connection,
                                   xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  // A reply alone is not success: the server also answers when it refuses, for instance because
  // another client already holds the keyboard.
  if (!reply || reply->status != XCB_GRAB_STATUS_SUCCESS) return Fail("the keyboard grab failed");
  std::printf("ready %u\n", root);
  std::fflush(stdout);
  char buffer[64];
  while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: x11_probe shape|pixels|owner|backdrop|grab ...");
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  // xcb_connect() returns an object even when it fails, so the error has to be asked for instead
  // of testing for null.
  if (xcb_connection_has_error(connection)) return Fail("cannot open the display");
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // The iterator starts at screen 0 and can only step forward. A display of ":0.1" sets
  // screenNumber to 1 and takes one step.
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  const std::string command = argv[1];
  int result = 2;
  if (command == "shape" && argc == 4) {
    // Base 0 lets the id be decimal or hexadecimal: "30" and "0x1e" name the same window.
    result =
        PrintShape(connection, static_cast<xcb_window_t>(std::stoul(argv[2], nullptr, 0)), argv[3]);
  } else if (command == "pixels" && argc == 6) {
    result = PrintPixels(connection, screens.data->root, argv + 2);
  } else if (command == "owner" && argc == 3) {
    result = PrintOwner(connection, argv[2]);
  } else if (command == "backdrop" && argc == 3) {
    result = Backdrop(connection, *screens.data, argv[2]);
  } else if (command == "grab" && argc == 2) {
    result = GrabKeyboard(connection, screens.data->root);
  } else {
    // A known command with the wrong number of arguments ends up here as well.
    result = Fail("unknown command " + command);
  }
  xcb_disconnect(connection);
  return result;
}
