/*
 * Installs a Qt message handler that drops all but fatal messages, unless DOTWANDER_DEBUG holds
 * something other than an empty text or "0".
 */
#include "qt/QtMessages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dotwander {

void KeepQtQuiet() {
  const char* debug = std::getenv("DOTWANDER_DEBUG");
  if (debug && *debug && std::strcmp(debug, "0") != 0) return;
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    // The reason for the abort that follows.
    if (type == QtFatalMsg) std::fprintf(stderr, "dotwander: %s\n", qPrintable(message));
  });
}

}  // namespace dotwander
