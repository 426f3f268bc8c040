#include "x11/X11Monitor.h"

#include <cstdlib>

#include "x11/Xcb.h"

namespace dotwander {
namespace {

// The pointer is asked for rather than watched: a warped pointer, or one
// moved through XTEST, tells a bystander nothing.
constexpr auto kPointerPollInterval = std::chrono::milliseconds(40);
// A window manager announces a new stacking order or active window around
// the requests that make it; by this much later they have all reached the
// server.
constexpr auto kRestackDelay = std::chrono::milliseconds(30);

}  // namespace

std::optional<X11Monitor::Connection> X11Monitor::Connect(std::string& error) {
  Connection result;
  result.connection = xcb_connect(nullptr, &result.screenNumber);
  if (!xcb_connection_has_error(result.connection)) return result;
  xcb_disconnect(result.connection);
  error = xcb::CannotOpenDisplayMessage();
  return std::nullopt;
}

X11Monitor::X11Monitor(Connection connection, std::function<void(bool)> onCompositor,
                       std::function<void(ScreenPoint)> onPointer, std::function<void()> onRestack)
    : connection_(connection.connection),
      onPointer_(std::move(onPointer)),
      onRestack_(std::move(onRestack)) {
  const int screenNumber = connection.screenNumber;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  root_ = screens.data->root;

  clientListStacking_ = xcb::InternAtom(connection_, "_NET_CLIENT_LIST_STACKING");
  activeWindow_ = xcb::InternAtom(connection_, "_NET_ACTIVE_WINDOW");
  const std::uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &rootEvents);

  keyWatch_ = std::make_unique<X11KeyWatch>(connection_, root_);
  keyboardGrab_ = std::make_unique<X11KeyboardGrab>(connection_, root_, [this] { DrainEvents(); });
  compositorWatch_ =
      std::make_unique<CompositorWatch>(connection_, root_, screenNumber, std::move(onCompositor));
  xcb_flush(connection_);
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { DrainEvents(); });
  connect(&pointerPoll_, &QTimer::timeout, this, [this] { FollowPointer(); });
  pointerPoll_.start(kPointerPollInterval);
  restackDelay_.setSingleShot(true);
  restackDelay_.setInterval(kRestackDelay);
  connect(&restackDelay_, &QTimer::timeout, this, [this] { onRestack_(); });
}

X11Monitor::~X11Monitor() {
  notifier_.reset();
  keyboardGrab_.reset();
  keyWatch_.reset();
  compositorWatch_.reset();
  xcb_disconnect(connection_);
}

std::optional<std::string> X11Monitor::InputWatchFailure() const {
  if (xcb_connection_has_error(connection_)) return "lost the X connection that watches the input";
  if (!keyWatch_->Watching()) return "cannot watch the keyboard: the X server has no XInput 2";
  return std::nullopt;
}

void X11Monitor::DrainEvents() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    if (!keyWatch_->HandleEvent(*event) && !HandleStackingEvent(*event))
      compositorWatch_->HandleEvent(*event);
    std::free(event);
  }
  // A broken connection stays readable; Qt ends the program on its own
  // connection's break, and until then this one must not spin.
  if (xcb_connection_has_error(connection_) && notifier_) notifier_->setEnabled(false);
}

bool X11Monitor::HandleStackingEvent(const xcb_generic_event_t& event) {
  if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
  const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
  if ((change.atom == clientListStacking_ || change.atom == activeWindow_) &&
      !restackDelay_.isActive()) {
    restackDelay_.start();
  }
  return true;
}

void X11Monitor::FollowPointer() {
  const ScreenPoint where = PointerPosition();
  if (where == lastPointer_) return;
  lastPointer_ = where;
  onPointer_(where);
}

ScreenPoint X11Monitor::PointerPosition() {
  const auto pointer =
      xcb::GetReply(xcb_query_pointer_reply, connection_, xcb_query_pointer(connection_, root_));
  // Events read while waiting for the answer would not wake the notifier.
  DrainEvents();
  if (!pointer) return {};
  return {pointer->root_x, pointer->root_y};
}

KeySnapshot X11Monitor::TakeKeySnapshot() {
  keyWatch_->ReadKeysDown();
  // The key presses that came before the key map are now in the queue.
  DrainEvents();
  KeySnapshot snapshot = keyWatch_->TakeSnapshot();
  if (idleWatch_.UserActive()) snapshot.SetUnidentifiedInput();
  return snapshot;
}

void X11Monitor::WatchInput(bool on) {
  if (on) {
    idleWatch_.Start();
    keyboardGrab_->Hold();
  } else {
    keyboardGrab_->Release();
    idleWatch_.Stop();
  }
}

}  // namespace dotwander
