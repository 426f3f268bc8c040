// The dialog's font: 8-point "MS Sans Serif", 11 pixels high. Where that
// face is missing, narrow sans faces come first so that the captions fit
// the fixed control sizes.
#pragma once

#include <QFont>

namespace dotwander {

QFont DialogFont(const QFont& designed);

}  // namespace dotwander
