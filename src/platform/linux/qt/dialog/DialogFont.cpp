/*
 * Copies the designed font and replaces only its families and size, so that its other attributes,
 * such as weight or underline, are kept.
 */
#include "qt/dialog/DialogFont.h"

#include <QStringList>

namespace dotwander {

QFont DialogFont(const QFont& designed) {
  QFont font = designed;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans Narrow"),
                    QStringLiteral("Nimbus Sans Narrow"), QStringLiteral("DejaVu Sans Condensed"),
                    QStringLiteral("Sans Serif")});
  font.setPixelSize(11);
  return font;
}

}  // namespace dotwander
