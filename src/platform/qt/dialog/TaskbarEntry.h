// Keeping a top-level window out of the task bar on X11.
#pragma once

class QWidget;

namespace dotwander {

// Adds _NET_WM_STATE_SKIP_TASKBAR to the window's state: written on the
// window itself, and asked of the window manager when the window is shown.
// Does nothing on a display that is not X11.
void SkipTaskbar(QWidget& window);

}  // namespace dotwander
