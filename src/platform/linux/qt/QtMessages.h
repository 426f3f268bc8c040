// Qt's warnings are for developers: standard error is the user's, and
// carries only the program's own messages. DOTWANDER_DEBUG set to anything
// but "" or "0" lets Qt's messages through as Qt writes them.
#pragma once

namespace dotwander {

// Installs the filter; called before the Qt application is made, whose
// start already has things to say.
void KeepQtQuiet();

}  // namespace dotwander
