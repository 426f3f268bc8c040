#include "gnome/MutterIdleWatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QString>

#include "display/DisplayChoice.h"
#include "gnome/MutterIdleMonitorNames.h"

namespace dotwander {
namespace {

const QString kService = QString::fromLatin1(mutter_idle_monitor::kService);
const QString kPath = QString::fromLatin1(mutter_idle_monitor::kPath);
const QString kInterface = QString::fromLatin1(mutter_idle_monitor::kInterface);
const QString kWatchFired = QString::fromLatin1(mutter_idle_monitor::kWatchFired);

// A session bus that exists already: without one, asking for it could make
// the D-Bus library launch a bus of its own.
bool SessionBusExists() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}

QDBusMessage MethodCall(const char* method) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, kPath, kInterface, QString::fromLatin1(method));
  // The compositor provides the service or nobody does: nothing is to be
  // started for it.
  call.setAutoStartService(false);
  return call;
}

}  // namespace

MutterIdleWatch::~MutterIdleWatch() { Stop(); }

void MutterIdleWatch::Start() {
  if (started_ || !IsWaylandSession(ReadSessionEnvironment()) || !SessionBusExists()) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService))
    return;
  started_ = true;
  userActive_ = false;
  // Listening before asking: the watch may fire as soon as it exists.
  bus.connect(kService, kPath, kInterface, kWatchFired, this, SLOT(OnWatchFired(uint)));
  auto* pending = new QDBusPendingCallWatcher(
      bus.asyncCall(MethodCall(mutter_idle_monitor::kAddUserActiveWatch)), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this,
          [this](QDBusPendingCallWatcher* finished) {
            const QDBusPendingReply<uint> reply = *finished;
            finished->deleteLater();
            if (reply.isValid()) ReplyArrived(reply.value());
          });
}

void MutterIdleWatch::ReplyArrived(std::uint32_t id) {
  // Asked for while run mode lasted, answered after it ended.
  if (!started_) {
    RemoveWatch(id);
    return;
  }
  watchId_ = id;
}

void MutterIdleWatch::OnWatchFired(uint id) {
  if (watchId_ && *watchId_ == id) {
    userActive_ = true;
    watchId_.reset();  // a user-active watch fires once and is gone
  }
}

void MutterIdleWatch::Stop() {
  if (!started_) return;
  started_ = false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.disconnect(kService, kPath, kInterface, kWatchFired, this, SLOT(OnWatchFired(uint)));
  if (watchId_) RemoveWatch(*watchId_);
  watchId_.reset();
}

void MutterIdleWatch::RemoveWatch(std::uint32_t id) {
  QDBusMessage call = MethodCall(mutter_idle_monitor::kRemoveWatch);
  call << id;
  QDBusConnection::sessionBus().send(call);
}

}  // namespace dotwander
