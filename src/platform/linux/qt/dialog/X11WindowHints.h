// What the dialog asks of the X11 window manager beyond what Qt's window
// flags can say.
#pragma once

class QWidget;

namespace dotwander {

// Adds _NET_WM_STATE_SKIP_TASKBAR to the window's state: written on the
// window itself, and asked of the window manager when the window is shown.
// Does nothing on a display that is not X11.
void SkipTaskbar(QWidget& window);

// Asks for a border and a title bar with no buttons and no window menu: the
// window can be moved, not resized, minimised, maximised or closed. Qt's
// flags leave the decorations to the window manager. Managers differ in how
// much of this they follow (openbox, for one, always keeps a close box,
// which the dialog ignores).
void AskForTitleBarWithoutButtons(QWidget& window);

}  // namespace dotwander
