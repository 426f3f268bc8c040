// The seam between the portable core and a windowing system.
//
// The core decides everything: when a ladybug moves, what it shows, which
// settings are read in which order, when the program ends and with what code.
// A platform only carries those decisions out. Everything a platform must
// provide is declared here, once; a new platform is one new folder that
// implements these interfaces and a CreatePlatform() factory (see src/Dotwander.cpp).
//
// All calls happen on the one user-interface thread. Callbacks handed to a
// platform (timer ticks, window and dialog events) are invoked from that
// platform's message loop, one at a time, never nested inside another call
// into the platform except where noted (message boxes run a nested loop).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Geometry.h"
#include "KeyCode.h"
#include "desktop/Monitor.h"

namespace dotwander {

// A message-loop timer. The core layers the "same interval changes nothing"
// rule on top (LadybugTimer); the platform timer is deliberately literal.
class PlatformTimer {
 public:
  virtual ~PlatformTimer() = default;
  // Sets the period. If the timer is running, its period restarts now.
  virtual void SetInterval(int milliseconds) = 0;
  // Starts the timer; the first tick comes one period from now.
  virtual void Start() = 0;
  virtual void Stop() = 0;
};

// What a ladybug window reports back to its ladybug.
class LadybugWindowEvents {
 public:
  virtual ~LadybugWindowEvents() = default;
  // The pointer moved over a non-transparent pixel of the window.
  virtual void PointerMovedOver() = 0;
  virtual void DoubleClicked() = 0;
};

// What became of one LadybugWindow::Present. The core shows each failure
// in a plain box: the system's text first, then its own for the refusal.
struct PresentOutcome {
  // The system's error text when it refused the window per-pixel alpha at
  // the window's creation. Such a window
  // reports it with every presentation: it never shows a frame as it should.
  std::optional<std::string> perPixelAlphaError;
  // False when the system refused the update.
  bool shown = true;
};

// One ladybug's borderless top-level window with per-pixel alpha, ready for
// it from its creation on. Destroying the object destroys the native window
// at once.
class LadybugWindow {
 public:
  virtual ~LadybugWindow() = default;
  // Moves the top-left corner without activating the window or changing
  // its place in the stacking order. The core never calls it with the
  // position the window already has.
  virtual void MoveTo(ScreenPoint topLeft) = 0;
  // Resizes the window to the image (a no-op when unchanged) and shows the
  // image at the window's current position, its per-pixel alpha the only
  // transparency (no constant alpha on top). Pointer input is accepted only
  // where the image's alpha is non-zero.
  // The image was drawn for image.DevicePixelRatio() image pixels per
  // desktop pixel, chosen from the scale of the monitor the ladybug is on
  // (Monitor::scale): the window covers image.DesktopSize() desktop pixels
  // from its position, and a monitor of that scale shows the image pixel
  // for pixel. The ratio is the density (1, 2 or 3: the window covers
  // image.width / density x image.height / density) unless the platform
  // shows fractional scales (Platform::ShowsFractionalScales) and the
  // monitor's scale is not whole: then it is that scale (image.scale, say
  // 1.25), the image is round(w * scale) x round(h * scale) pixels (50 x
  // 50 for the 40 x 40 box, 44 x 44 for the small 35 x 35) and the window
  // covers the logical w x h box. The window's position stays in desktop
  // pixels; a platform puts it at that place times the monitor's scale,
  // and takes the outline of what is drawn and what takes the pointer
  // from this image's own alpha. The ratio changes when the ladybug moves
  // onto a monitor of another scale.
  virtual PresentOutcome Present(const FrameImageView& image) = 0;
  // Shows the window normally and raises it to the top of the z-order.
  // No task-bar or pager entry, and it must not take the keyboard focus
  // away from other programs.
  virtual void ShowAndRaise() = 0;
  // Hides the window for the rest of its life: the core goes on moving it,
  // presenting into it and setting it topmost, none of which shows it
  // again, and it takes no pointer input. ShowAndRaise never follows.
  virtual void Hide() = 0;
  // Makes the desktop the window's owner and puts it among the topmost
  // windows (true) or back among the ordinary ones (false).
  virtual void SetTopmost(bool onTop) = 0;
};

// The three settings live in a per-user store (registry, INI file, ...).
// Each Open()...destruction pair is one load or one save.
class SettingsStore {
 public:
  enum class ReadStatus { Ok, Absent, WrongType, TooLong };
  virtual ~SettingsStore() = default;
  // Reads a 32-bit integer value; names compare without regard to case.
  virtual ReadStatus ReadInteger(const std::string& name, std::int32_t& value) = 0;
  // Writes a 32-bit integer value; returns false when it cannot be stored.
  // If a value of the same name in another case exists, it is replaced and
  // keeps its stored spelling.
  virtual bool WriteInteger(const std::string& name, std::int32_t value) = 0;
  // Makes the writes durable where the store needs a final step (a file
  // written atomically); returns false when that fails.
  virtual bool Commit() = 0;
};

// Where the keyboard focus went when the number box lost it.
enum class NumberBoxFocusDestination {
  AnotherControl,  // another control of the dialog, or the dialog itself
  PopupMenu,       // a popup menu, which takes the focus on some systems
  AnotherWindow,   // another window or program, or nowhere
};

// What the settings dialog reports back to the core's settings form. The
// dialog's button and the context menu's item that do the same thing report
// the same event.
class SettingsDialogEvents {
 public:
  virtual ~SettingsDialogEvents() = default;
  // The dialog was shown (again).
  virtual void Shown() = 0;
  // The OK button.
  virtual void Ok() = 0;
  // The "add one ladybug" button or menu item.
  virtual void AddLadybug() = 0;
  // The menu item that adds five ladybugs.
  virtual void AddFive() = 0;
  // The menu item that closes every ladybug.
  virtual void CloseAll() = 0;
  // The home-page link or the "About..." menu item.
  virtual void OpenHomePage() = 0;
  // The menu item that shows the settings dialog.
  virtual void ShowSettings() = 0;
  // The menu item that saves and ends the program at once.
  virtual void Exit() = 0;

  // --- the number box, whose editing rules are the core's ---
  // A key pressed in the box, by the text it would type (empty for a key
  // that types nothing, such as Delete or an arrow), with the user's decimal
  // separator in the same encoding. Answers whether the box takes the key;
  // a refused key is swallowed (the core has the dialog beep).
  virtual bool LadybugCountKeyTyped(std::string_view typed, std::string_view decimalSeparator) = 0;
  // An arrow of the box (held, each repetition), or the Up (+1) or Down (-1)
  // key in it. The core answers with SetLadybugCountText.
  virtual void LadybugCountStepped(int steps) = 0;
  // The box lost the keyboard focus. The core may answer with
  // SetLadybugCountText.
  virtual void LadybugCountLeft(NumberBoxFocusDestination destination) = 0;
};

// The settings dialog ("frmMain"): layout, controls, keys and context menu are
// the platform's; what the commands do, where the dialog appears, what its
// controls hold at first and how the number box edits are the core's.
class SettingsDialog {
 public:
  virtual ~SettingsDialog() = default;
  virtual bool OnTopChecked() const = 0;
  virtual void SetOnTopChecked(bool checked) = 0;
  virtual bool StartupChecked() const = 0;
  virtual void SetStartupChecked(bool checked) = 0;
  virtual void SetStartupVisible(bool visible) = 0;
  // The number box's text exactly as it stands (the core parses it).
  virtual std::string LadybugCountText() const = 0;
  // Replaces the number box's text; the core has decided it.
  virtual void SetLadybugCountText(const std::string& text) = 0;
  // The system's warning sound, for a key the number box refuses.
  virtual void Beep() = 0;
  // Puts the top-left corner of the dialog's frame at this screen point,
  // where it appears when shown. Called once, before the first showing.
  virtual void PlaceAt(ScreenPoint topLeft) = 0;
  // Shows the dialog; the platform calls Shown() on each showing.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Gives the keyboard focus to the dialog's own window.
  virtual void FocusDialog() = 0;
};

// What the platform reports about the program as a whole.
class ProgramEvents {
 public:
  virtual ~ProgramEvents() = default;
  // Something other than the user's commands asks the program to end: the
  // session or a service manager stopping it, another program closing it.
  // The core ends the program in order, saving the settings first, as when
  // the input watch ends run mode. Called from the message loop like every
  // event.
  virtual void EndRequested() = 0;
  // Monitors came, went or changed. The core moves ladybugs that are off
  // the desktop now onto the nearest monitor.
  virtual void MonitorsChanged() = 0;
};

enum class MessageBoxKind {
  Plain,  // text and OK
  Error,  // error icon, text and OK
};

// Everything else the core needs from the system.
class Platform {
 public:
  virtual ~Platform() = default;

  // --- the program ---
  // The program's title wherever the system shows it without the core
  // asking: its task-bar entry's text and the caption of the boxes the
  // platform shows on its own (a failure that escaped the core). Called
  // once, as the program starts. The core's own boxes take their title as
  // an argument of ShowMessageBox, so a platform with no such place for a
  // title ignores it.
  virtual void SetProgramTitle(const std::string& title) = 0;
  // Takes the program's own entry off the task bar for good; a later
  // showing of the settings dialog does not bring it back. Ladybug windows
  // never have entries of their own. Called as each ladybug starts.
  virtual void RemoveTaskbarEntry() = 0;
  // The first command-line argument after the program's name, tokenised
  // as the system does (blank-separated, double quotes grouping); empty
  // when there is none.
  virtual std::string FirstArgument() const = 0;
  // The executable's file name, for the "Application Error" box.
  virtual std::string ModuleFileName() const = 0;
  // A code address as an offset from the executable's load address.
  virtual std::uintptr_t ModuleRelativeAddress(const void* codeAddress) const = 0;

  // --- the message loop ---
  // Runs until EndMessageLoop(); returns at once if that was called before.
  // The program ends when it returns.
  virtual void RunMessageLoop() = 0;
  // Asks the loop to end once the messages already queued are handled. A
  // message box open at the time may take the request in its own loop and
  // close unseen, so the core shows a box before it asks, not after.
  virtual void EndMessageLoop() = 0;
  // Lets whatever is already waiting be handled (paints, timer ticks,
  // input), then returns: the ladybugs already made walk while the core
  // makes more.
  virtual void HandlePendingEvents() = 0;
  // Ends the program at once with the exit code: nothing else runs and
  // nothing is saved.
  [[noreturn]] virtual void ExitAtOnce(int exitCode) = 0;
  // The core is done: everything is saved and every window closed. The
  // program ends with the exit code once this returns and the platform is
  // destroyed; a platform whose teardown can hang may end it here instead.
  virtual void ProgramDone(int exitCode) = 0;
  // Where the program's events go: the core's main form from its creation
  // to its destruction (null). A request that comes while there is none
  // waits until one is set.
  virtual void SetProgramEvents(ProgramEvents* events) = 0;
  // Shows a modal message box titled `title` and returns when it is closed.
  // Timers keep being dispatched while it is open.
  virtual void ShowMessageBox(const std::string& title, const std::string& text,
                              MessageBoxKind kind) = 0;

  // --- objects ---
  // Creates a stopped timer; destroying it stops it for good.
  virtual std::unique_ptr<PlatformTimer> CreateTimer(std::function<void()> onTick) = 0;
  // Creates a hidden ladybug window with the given name as its window text.
  virtual std::unique_ptr<LadybugWindow> CreateLadybugWindow(const std::string& name,
                                                             LadybugWindowEvents& events) = 0;
  virtual std::unique_ptr<SettingsDialog> CreateSettingsDialog(SettingsDialogEvents& events) = 0;
  // Opens (creating if missing) the current user's settings store, or
  // returns nothing when it cannot be opened.
  virtual std::unique_ptr<SettingsStore> OpenSettingsStore() = 0;

  // --- the desktop ---
  virtual PixelSize PrimaryScreenSize() = 0;
  // Width and height of the primary work area; read anew at every call.
  virtual PixelSize WorkAreaSize() = 0;
  // Every monitor of the desktop, in desktop coordinates (the primary's
  // top-left corner at 0,0), read anew at every call: ladybugs ask at every
  // step. A system that knows one screen keeps this default: the primary
  // screen at 0,0 with the primary work area's size. A change is reported
  // through ProgramEvents::MonitorsChanged.
  virtual Monitors DesktopMonitors() { return OneMonitor(PrimaryScreenSize(), WorkAreaSize()); }
  // Whether ladybug windows can show a picture at a monitor's own
  // fractional scale (a 50 x 50 image covering 40 x 40 desktop pixels at
  // 1.25; see LadybugWindow::Present). A platform that keeps the default
  // gets pictures at whole densities only: at 1.25 the 80 x 80 one.
  virtual bool ShowsFractionalScales() const { return false; }
  virtual ScreenPoint CursorPosition() = 0;
  // Every key that is down now or was pressed since the previous snapshot,
  // in the core's codes (KeyCode.h). Called once per look of the input
  // watch; taking a snapshot starts the next "pressed since".
  virtual KeySnapshot TakeKeySnapshot() = 0;
  // Run mode's input watch begins (true) or ends (false). In between,
  // CursorPosition and TakeKeySnapshot must see every key and pointer move
  // on the desktop. A system that shows a program only the input aimed at
  // its own windows takes the keyboard and the pointer for the program
  // meanwhile and gives them back at the end; one that sees input only as
  // "the user did something" reports it in the snapshot. Called once at
  // each end, true before run mode's first CursorPosition.
  virtual void WatchInput(bool /*on*/) {}
  // A millisecond count that only goes forward, taken modulo 2^32 (it comes
  // round again after about 49.7 days). It numbers the ladybug windows'
  // names, so two ladybugs made apart in time get different numbers.
  virtual std::uint32_t MillisecondCount() = 0;
  // Asks the shell to open a web address in the default browser, passing
  // it as a single argument and never through a command interpreter.
  virtual void OpenUrl(const std::string& url) = 0;

  // --- the console ---
  // Text for whoever started the program from a terminal: the usage text,
  // the version, an error before the message loop. A system whose programs
  // have no console (Windows) keeps these defaults, which do nothing.
  virtual void WriteToStandardOutput(const std::string& /*text*/) {}
  virtual void WriteToStandardError(const std::string& /*text*/) {}
};

}  // namespace dotwander

namespace dotwander {

// Creates the platform for this process from the command line. Defined once
// by each platform folder; the entry point calls it and hands the result to
// the core (RunProgram, app/Program.h).
std::unique_ptr<Platform> CreatePlatform(int argc, char** argv);

}  // namespace dotwander
