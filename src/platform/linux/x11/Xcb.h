// What every xcb caller here does: wait for a reply that must be freed, ask
// for an atom by name, and say why the display did not open.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace dotwander::xcb {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

// A reply as xcb hands it over, malloc'd; empty when the request failed.
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// Waits for the answer to `cookie`, e.g.
//   GetReply(xcb_query_tree_reply, connection, xcb_query_tree(connection, window));
// errors are dropped: the caller sees an empty reply.
template <typename ReplyFunction, typename Cookie>
auto GetReply(ReplyFunction replyFunction, xcb_connection_t* connection, Cookie cookie) {
  using Answer = std::remove_pointer_t<decltype(replyFunction(connection, cookie, nullptr))>;
  return Reply<Answer>(replyFunction(connection, cookie, nullptr));
}

// The atom named `name`, created when the server has none yet; XCB_ATOM_NONE
// when the server does not answer.
inline xcb_atom_t InternAtom(xcb_connection_t* connection, std::string_view name) {
  const auto reply = GetReply(
      xcb_intern_atom_reply, connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Why no X display opened, in words for the user: the display DISPLAY
// names, or that it names none.
inline std::string CannotOpenDisplayMessage() {
  const char* display = std::getenv("DISPLAY");
  return display && *display ? "Cannot open the X display \"" + std::string(display) + "\""
                             : "Cannot open an X display: DISPLAY is not set";
}

}  // namespace dotwander::xcb
