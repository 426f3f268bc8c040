/*
 * Brings up signal handling, the X connection, Qt and the ladybug windows in a fixed order, then
 * serves the core's calls for timers, windows, settings and input from them. When the X connection
 * fails, Qt runs on its offscreen plugin, input calls give default values, and the stored display
 * error is reported once the loop or a ladybug window is asked for. A request to end the program
 * goes to the settings dialog's events, or waits until a dialog is created. Closing windows does
 * not end the loop; EndMessageLoop does.
 */
#include "QtPlatform.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "DescriptorHeadroom.h"
#include "Error.h"
#include "IniSettingsStore.h"
#include "QtLadybugWindow.h"
#include "QtMessages.h"
#include "QtTimer.h"
#include "SettingsDialogHandle.h"
#include "TerminationSignals.h"
#include "dialog/UrlOpener.h"

namespace dotwander {
namespace {

// The /proc link names the running binary even when the caller passed some other argv[0], which
// serves only as the fallback.
std::string ExecutableName(const char* argv0) {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return path.filename().string();
  return argv0 ? std::filesystem::path(argv0).filename().string() : "dotwander";
}

// The native interface is null unless Qt runs on X11, so the offscreen plugin yields a null
// connection.
xcb_connection_t* QtConnection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

QtPlatform::QtPlatform(int argc, char** argv) {
  // First of all: from here on a termination signal ends the program in
  // order, however long Qt and the X server take to start.
  const auto signalFailure = termination_signals::Catch();
  if (argc > 1 && argv[1]) firstArgument_ = argv[1];
  executable_ = ExecutableName(argc > 0 ? argv[0] : nullptr);
  // A screen saver that cannot be ended must never start.
  if (signalFailure) EndBeforeStart("cannot catch termination signals: " + *signalFailure);
  if (const auto shortage = DescriptorShortage(termination_signals::ReadEnd()))
    EndBeforeStart(*shortage);
  KeepQtQuiet();
  // QApplication keeps using argc and argv after its constructor returns, so they live in a static
  // array and in members rather than in locals.
  static char programName[] = "dotwander";
  qtArgv_[0] = programName;
  if (const char* path = std::getenv("DOTWANDER_TICK_STATS"); path && *path) {
    tickStats_ = std::make_unique<TickStats>(path);
  }

  // Ladybugs, their steps and the dialog's layout are in physical pixels.
  if (!qEnvironmentVariableIsSet("QT_ENABLE_HIGHDPI_SCALING")) {
    // Qt reads this while the application object is constructed, so it must be set before that. A
    // value the user has set is left alone.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  }
  // Connecting comes before QApplication because the result chooses the Qt plugin.
  const auto monitorConnection = X11Monitor::Connect(displayError_);
  // Ladybug windows need X11 (XWayland serves); without a display Qt would
  // abort, so the program starts without one and says so when it has to
  // show something.
  qputenv("QT_QPA_PLATFORM", monitorConnection ? "xcb" : "offscreen");
  application_ = std::make_unique<QApplication>(qtArgc_, qtArgv_);
  // Otherwise Qt would end the loop when its last visible window closes, for example a message
  // box.
  QApplication::setQuitOnLastWindowClosed(false);
  timerWakeup_ = std::make_unique<TimerWakeup>();

  if (monitorConnection) {
    // The window host needs Composited() and so is built after the monitor, and the destructor
    // resets it before the monitor. The callbacks therefore test the pointer, which is null at
    // both ends.
    monitor_ = std::make_unique<X11Monitor>(
        *monitorConnection,
        [this](bool composited) {
          if (ladybugWindowHost_) ladybugWindowHost_->SetComposited(composited);
        },
        [this](ScreenPoint root) {
          if (ladybugWindowHost_) ladybugWindowHost_->PointerMoved(root);
        },
        [this] {
          if (ladybugWindowHost_) ladybugWindowHost_->Restack();
        });
    if (const auto failure = monitor_->InputWatchFailure()) EndBeforeStart(*failure);
    // The primary screen's corner in root coordinates; CursorPosition subtracts it again.
    const QPoint origin = QGuiApplication::primaryScreen()->geometry().topLeft();
    ladybugWindowHost_ = std::make_unique<LadybugWindowHost>(QtConnection(), monitor_->Composited(),
                                                             ScreenPoint{origin.x(), origin.y()});
    // Gives the host the present position, so that it need not wait for the first pointer move.
    ladybugWindowHost_->PointerMoved(monitor_->PointerPosition());
  }
  signalBridge_ = std::make_unique<SignalBridge>([this] { ForwardProgramEndRequest(); });
}

void QtPlatform::EndBeforeStart(const std::string& reason) {
  WriteToStandardError(executable_ + ": " + reason + "\n");
  // The object is only partly built here, so the process ends without running destructors or exit
  // handlers.
  _exit(1);
}

QtPlatform::~QtPlatform() {
  // Users go before what they use: the bridge first, so that no end request is forwarded during
  // the teardown, and the application last, because the other Qt objects need it.
  signalBridge_.reset();
  ladybugWindowHost_.reset();
  monitor_.reset();
  timerWakeup_.reset();
  application_.reset();
}

void QtPlatform::RemoveTaskbarEntry() {
  if (dialog_) dialog_->Dialog().RemoveTaskbarEntry();
}

std::string QtPlatform::ModuleFileName() const { return executable_; }

std::uintptr_t QtPlatform::ModuleRelativeAddress(const void* codeAddress) const {
  Dl_info info{};
  const auto address = reinterpret_cast<std::uintptr_t>(codeAddress);
  if (dladdr(codeAddress, &info) == 0 || !info.dli_fbase) return address;
  // The offset from the module's load address stays the same wherever the loader puts the module:
  // 0x7f0000001234 in a module at 0x7f0000000000 gives 0x1234. When no module is found, the
  // absolute address is returned instead.
  return address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

void QtPlatform::ForwardProgramEndRequest() {
  if (dialogEvents_) {
    dialogEvents_->ProgramEndRequested();
  } else {
    // A single flag, so several early requests are delivered as one.
    endRequestPending_ = true;
  }
}

void QtPlatform::RunMessageLoop() {
  // Honours an end that was asked for before the loop began.
  if (loopEndRequested_) return;
  if (Headless()) {
    WriteToStandardError(executable_ + ": " + displayError_ + "\n");
    Halt(1);
  }
  QApplication::exec();
}

void QtPlatform::EndMessageLoop() {
  loopEndRequested_ = true;
  // Queued behind what is already pending, as a posted quit message is.
  // Not quit(): Qt 6 lets a window that refuses to close (the dialog does,
  // having no close box) cancel that.
  QTimer::singleShot(0, application_.get(), [] { QCoreApplication::exit(0); });
}

void QtPlatform::ProcessPendingMessages() { QCoreApplication::processEvents(); }

void QtPlatform::Halt(int exitCode) {
  std::fflush(nullptr);
  // _exit drops what is still buffered, so the stdio streams are flushed above and the X requests
  // here.
  if (!Headless()) xcb_flush(QtConnection());
  _exit(exitCode);
}

void QtPlatform::ShowMessageBox(const std::string& title, const std::string& text,
                                MessageBoxKind kind) {
  // Without a display the only boxes are errors before the loop, which the
  // core has already written to standard error.
  if (Headless()) return;
  QMessageBox box(kind == MessageBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  // Runs a nested loop until the box is closed, so timers and other events are still handled
  // meanwhile.
  box.exec();
}

std::unique_ptr<PlatformTimer> QtPlatform::CreateTimer(std::function<void()> onTick) {
  // The timer gets references to the shared wakeup and the statistics (null when they are off), so
  // it must not outlive the platform.
  return std::make_unique<QtTimer>(std::move(onTick), *timerWakeup_, tickStats_.get());
}

std::unique_ptr<LadybugWindow> QtPlatform::CreateLadybugWindow(const std::string& name,
                                                               LadybugWindowEvents& events) {
  if (Headless()) throw SystemError(displayError_);
  return std::make_unique<QtLadybugWindow>(name, events, *ladybugWindowHost_);
}

std::unique_ptr<SettingsDialog> QtPlatform::CreateSettingsDialog(SettingsDialogEvents& events) {
  auto handle =
      std::make_unique<SettingsDialogHandle>(std::make_unique<QtSettingsDialog>(events), [this] {
        // Both pointers are cleared together; an end request that comes after this waits in
        // endRequestPending_ for the next dialog.
        dialog_ = nullptr;
        dialogEvents_ = nullptr;
      });
  dialog_ = handle.get();
  dialogEvents_ = &events;
  if (endRequestPending_) {
    endRequestPending_ = false;
    // Delivered from the loop rather than here, because the caller does not hold the dialog yet.
    // Going through ForwardProgramEndRequest checks dialogEvents_ anew, so a dialog gone by then
    // leaves the request pending again.
    QTimer::singleShot(0, application_.get(), [this] { ForwardProgramEndRequest(); });
  }
  return handle;
}

std::unique_ptr<SettingsStore> QtPlatform::OpenSettingsStore() {
  return IniSettingsStore::Open(DefaultSettingsFilePath(), [this](const std::string& line) {
    WriteToStandardError(executable_ + ": " + line + "\n");
  });
}

PixelSize QtPlatform::PrimaryScreenSize() {
  const QSize size = QGuiApplication::primaryScreen()->geometry().size();
  return {size.width(), size.height()};
}

PixelSize QtPlatform::WorkAreaSize() {
  // Unlike geometry(), this leaves out the space that panels and docks reserve.
  const QSize size = QGuiApplication::primaryScreen()->availableGeometry().size();
  return {size.width(), size.height()};
}

ScreenPoint QtPlatform::CursorPosition() {
  if (Headless()) return {};
  const ScreenPoint root = monitor_->PointerPosition();
  const ScreenPoint origin = ladybugWindowHost_->PrimaryOrigin();
  // Relative to the primary screen: a pointer at root (2000, 300) with the primary screen at
  // (1920, 0) gives (80, 300). Left of or above that screen the result is negative.
  return {root.x - origin.x, root.y - origin.y};
}

KeySnapshot QtPlatform::TakeKeySnapshot() {
  return Headless() ? KeySnapshot() : monitor_->TakeKeySnapshot();
}

void QtPlatform::WatchInput(bool on) {
  if (!Headless()) monitor_->WatchInput(on);
}

std::uint32_t QtPlatform::TickCountMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                            static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  // Keeps the low 32 bits, so the count wraps to 0 after 2^32 ms, about 49.7 days; intervals must
  // be taken by unsigned subtraction. 3 s and 250,000,000 ns give 3250.
  return static_cast<std::uint32_t>(milliseconds);
}

void QtPlatform::OpenUrl(const std::string& url) { OpenUrlWithDesktop(url); }

void QtPlatform::WriteToStandardOutput(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void QtPlatform::WriteToStandardError(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  // Flushed at once because EndBeforeStart leaves through _exit, which would drop buffered text.
  std::fflush(stderr);
}

std::unique_ptr<Platform> CreatePlatform(int argc, char** argv) {
  return std::make_unique<QtPlatform>(argc, argv);
}

}  // namespace dotwander
