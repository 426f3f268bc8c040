#include "idle/X11IdleSource.h"

#include <xcb/screensaver.h>
#include <xcb/sync.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "x11/Xcb.h"

namespace dotwander {
namespace {

// On the wire a system counter is its id (4 bytes), its resolution (8) and
// the length of its name (2), then the name, padded to 4 bytes. xcb's
// structure is 16 bytes long and its iterator steps wrongly, so the list
// is read here.
constexpr std::size_t kSystemCounterHeaderBytes = 14;

std::optional<std::uint32_t> FindSystemCounter(xcb_connection_t* connection,
                                               std::string_view wanted) {
  const auto list = xcb::GetReply(xcb_sync_list_system_counters_reply, connection,
                                  xcb_sync_list_system_counters(connection));
  if (!list) return std::nullopt;
  const auto* at = reinterpret_cast<const std::uint8_t*>(list.get() + 1);
  const auto* end = reinterpret_cast<const std::uint8_t*>(list.get()) + 32 + 4 * list->length;
  for (std::uint32_t i = 0; i < list->counters_len; ++i) {
    if (at + kSystemCounterHeaderBytes > end) break;
    std::uint32_t counter = 0;
    std::uint16_t nameLength = 0;
    std::memcpy(&counter, at, sizeof counter);
    std::memcpy(&nameLength, at + 12, sizeof nameLength);
    const auto* name = reinterpret_cast<const char*>(at + kSystemCounterHeaderBytes);
    if (at + kSystemCounterHeaderBytes + nameLength > end) break;
    if (std::string_view(name, nameLength) == wanted) return counter;
    at += (kSystemCounterHeaderBytes + nameLength + 3) & ~std::size_t{3};
  }
  return std::nullopt;
}

std::uint64_t FromSyncValue(const xcb_sync_int64_t& value) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(value.hi)) << 32) | value.lo;
}

}  // namespace

std::unique_ptr<X11IdleSource> X11IdleSource::Connect(std::string& error) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    error = xcb::CannotOpenDisplayMessage();
    return nullptr;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;

  const auto* sync = xcb_get_extension_data(connection, &xcb_sync_id);
  const auto initialised =
      sync && sync->present ? xcb::GetReply(xcb_sync_initialize_reply, connection,
                                            xcb_sync_initialize(connection, XCB_SYNC_MAJOR_VERSION,
                                                                XCB_SYNC_MINOR_VERSION))
                            : nullptr;
  const auto idleCounter =
      initialised ? FindSystemCounter(connection, "IDLETIME") : std::optional<std::uint32_t>();
  if (!idleCounter) {
    xcb_disconnect(connection);
    error = "the X server has no idle-time counter (SYNC extension, IDLETIME)";
    return nullptr;
  }
  const auto* saver = xcb_get_extension_data(connection, &xcb_screensaver_id);
  // Without a session bus only the X server's own inhibition is seen.
  std::string noBus;
  return std::unique_ptr<X11IdleSource>(
      new X11IdleSource(connection, root, *idleCounter, sync->first_event, saver && saver->present,
                        OpenSessionBus(noBus)));
}

X11IdleSource::X11IdleSource(xcb_connection_t* connection, xcb_window_t root,
                             std::uint32_t idleCounter, std::uint8_t syncFirstEvent,
                             bool screenSaverExtension, SessionBus sessionBus)
    : connection_(connection),
      root_(root),
      idleCounter_(idleCounter),
      syncFirstEvent_(syncFirstEvent),
      screenSaverExtension_(screenSaverExtension),
      sessionBus_(std::move(sessionBus)) {
  // Whatever the state is now, it is the user's baseline.
  ServerSaverInhibited();
}

X11IdleSource::~X11IdleSource() { xcb_disconnect(connection_); }

int X11IdleSource::FileDescriptor() const { return xcb_get_file_descriptor(connection_); }

std::optional<std::uint64_t> X11IdleSource::IdleTime() {
  const auto reply = xcb::GetReply(xcb_sync_query_counter_reply, connection_,
                                   xcb_sync_query_counter(connection_, idleCounter_));
  if (!reply) return std::nullopt;
  return FromSyncValue(reply->counter_value);
}

void X11IdleSource::SetAlarm(std::uint32_t& alarm, std::uint64_t value, std::uint32_t testType) {
  const std::uint32_t mask = XCB_SYNC_CA_COUNTER | XCB_SYNC_CA_VALUE_TYPE | XCB_SYNC_CA_VALUE |
                             XCB_SYNC_CA_TEST_TYPE | XCB_SYNC_CA_DELTA | XCB_SYNC_CA_EVENTS;
  const std::uint32_t values[] = {idleCounter_,
                                  XCB_SYNC_VALUETYPE_ABSOLUTE,
                                  static_cast<std::uint32_t>(value >> 32),
                                  static_cast<std::uint32_t>(value),
                                  testType,
                                  0,
                                  0,
                                  1};
  if (alarm == 0) {
    alarm = xcb_generate_id(connection_);
    xcb_sync_create_alarm(connection_, alarm, mask, values);
  } else {
    xcb_sync_change_alarm(connection_, alarm, mask, values);
  }
}

void X11IdleSource::WatchForIdle(std::uint32_t milliseconds, IdleCountStart start) {
  periodMilliseconds_ = milliseconds;
  const std::uint64_t idle = start == IdleCountStart::Now ? IdleTime().value_or(0) : 0;
  // Fires when the counter rises through the value: input sets the counter
  // back to 0, so a value already passed waits for input and a new period.
  SetAlarm(alarm_, milliseconds + idle, XCB_SYNC_TESTTYPE_POSITIVE_TRANSITION);
  alarmValue_ = milliseconds + idle;
  alarmArmed_ = true;
  inputAlarmArmed_ = false;
  if (idle > 0) {
    // The value above counts from now only while no input comes: input
    // makes the counter fall below the idle time it had now, and from then
    // on the period counts from the last input. One below that time, as a
    // fall counts only from above the value, and the server may know no
    // later value of the counter than the one it just gave.
    SetAlarm(inputAlarm_, idle - 1, XCB_SYNC_TESTTYPE_NEGATIVE_TRANSITION);
    inputAlarmValue_ = idle - 1;
    inputAlarmArmed_ = true;
    // Input between the query and the alarm's start was no transition the
    // alarm could see.
    if (IdleTime().value_or(idle) < idle) CountFromLastInput();
  }
  xcb_flush(connection_);
}

void X11IdleSource::CountFromLastInput() {
  inputAlarmArmed_ = false;
  SetAlarm(alarm_, periodMilliseconds_, XCB_SYNC_TESTTYPE_POSITIVE_TRANSITION);
  alarmValue_ = periodMilliseconds_;
}

std::optional<std::uint8_t> X11IdleSource::ScreenSaverState() {
  if (!screenSaverExtension_) return std::nullopt;
  const auto info = xcb::GetReply(xcb_screensaver_query_info_reply, connection_,
                                  xcb_screensaver_query_info(connection_, root_));
  if (!info) return std::nullopt;
  return info->state;
}

bool X11IdleSource::Inhibited() {
  if (ServerSaverInhibited()) return true;
  return sessionBus_ && GnomeSessionInhibitsIdle(sessionBus_.get());
}

bool X11IdleSource::ServerSaverInhibited() {
  const auto state = ScreenSaverState();
  if (!state) return false;
  if (*state != XCB_SCREENSAVER_STATE_DISABLED) {
    serverSaverSeenOn_ = true;
    return false;
  }
  return serverSaverSeenOn_;
}

IdleSource::Readable X11IdleSource::HandleArrived() {
  Readable outcome = Readable::Nothing;
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == syncFirstEvent_ + XCB_SYNC_ALARM_NOTIFY) {
      const auto* notify = reinterpret_cast<const xcb_sync_alarm_notify_event_t*>(event);
      // A notification of an earlier value may still arrive after the
      // alarm was set anew.
      const std::uint64_t value = FromSyncValue(notify->alarm_value);
      if (alarmArmed_ && notify->alarm == alarm_ && value == alarmValue_) {
        alarmArmed_ = false;
        inputAlarmArmed_ = false;
        outcome = Readable::IdleReached;
      } else if (inputAlarmArmed_ && notify->alarm == inputAlarm_ && value == inputAlarmValue_) {
        CountFromLastInput();
        xcb_flush(connection_);
      }
    }
    std::free(event);
  }
  if (xcb_connection_has_error(connection_)) return Readable::Lost;
  return outcome;
}

}  // namespace dotwander
