// What differs between the display systems the Linux program runs on (X11,
// native Wayland): the ladybug windows, the desktop's size, the pointer and
// the keys the input watch looks at. Qt serves both for the message loop,
// timers, boxes and the settings dialog; LinuxPlatform hands the rest to one
// backend chosen at start.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform.h"

namespace dotwander {

class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;

  // Why run mode's input watch cannot work here, if it cannot: a screen
  // saver that cannot be ended must never start.
  virtual std::optional<std::string> InputWatchFailure() const = 0;
  virtual std::unique_ptr<LadybugWindow> CreateLadybugWindow(const std::string& name,
                                                             LadybugWindowEvents& events) = 0;
  virtual PixelSize ScreenSize() = 0;
  virtual PixelSize WorkAreaSize() = 0;
  // Every monitor, with the primary's top-left corner at 0,0 as it was when
  // the backend started. A backend that knows one output keeps this
  // default.
  virtual Monitors DesktopMonitors() { return OneMonitor(ScreenSize(), WorkAreaSize()); }
  // Platform::ShowsFractionalScales: whether its ladybug windows show a
  // picture resampled to a monitor's fractional scale pixel for pixel.
  virtual bool ShowsFractionalScales() const { return false; }
  // Relative to the screen's top-left corner.
  virtual ScreenPoint CursorPosition() = 0;
  virtual KeySnapshot TakeKeySnapshot() = 0;
  virtual void WatchInput(bool on) = 0;
  // Sends whatever is still buffered, before the process ends at once.
  virtual void Flush() = 0;
};

}  // namespace dotwander
