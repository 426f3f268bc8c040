/*
 * Hands the address to xdg-open as a detached process, which can outlive the program.
 */
#include "qt/dialog/UrlOpener.h"

#include <QProcess>
#include <QString>

namespace dotwander {

bool OpenUrlWithDesktop(const std::string& url) {
  return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(url)});
}

}  // namespace dotwander
