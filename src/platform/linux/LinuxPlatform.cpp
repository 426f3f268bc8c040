#include "LinuxPlatform.h"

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

#include "Error.h"
#include "display/DisplayChoice.h"
#include "idle/LinuxIdleSystem.h"
#include "process/Console.h"
#include "process/DescriptorHeadroom.h"
#include "process/ExecutablePath.h"
#include "process/MonotonicClock.h"
#include "process/TerminationSignals.h"
#include "qt/QtMessages.h"
#include "qt/QtTimer.h"
#include "qt/SettingsDialogHandle.h"
#include "qt/dialog/UrlOpener.h"
#include "settings/IniSettingsStore.h"
#include "wayland/WaylandBackend.h"
#include "wayland/WaylandConnection.h"
#include "x11/X11Backend.h"
#include "x11/X11Monitor.h"

namespace dotwander {

LinuxPlatform::LinuxPlatform(int argc, char** argv) {
  // First of all: from here on a termination signal ends the program in
  // order, however long Qt and the X server take to start.
  const auto signalFailure = termination_signals::Catch();
  // "--platform=" is the Linux program's own; the core sees the rest.
  const DisplayArguments arguments = TakeDisplayArguments(argc, argv);
  if (!arguments.rest.empty()) firstArgument_ = arguments.rest.front();
  executable_ =
      std::filesystem::path(ExecutablePath(argc > 0 ? argv[0] : nullptr)).filename().string();
  // A screen saver that cannot be ended must never start.
  if (signalFailure) EndBeforeStart("cannot catch termination signals: " + *signalFailure);
  if (const auto shortage = DescriptorShortage(termination_signals::ReadEnd()))
    EndBeforeStart(*shortage);
  if (!arguments.error.empty()) EndBeforeStart(arguments.error, 2);
  KeepQtQuiet();
  static char programName[] = "dotwander";
  qtArgv_[0] = programName;
  if (const char* path = std::getenv("DOTWANDER_TICK_STATS"); path && *path) {
    tickStats_ = std::make_unique<TickStats>(path);
  }

  // Qt's high-DPI scaling stays on: the dialog is laid out in its scaled
  // units and drawn at the screen's device pixel ratio, and the backends
  // turn that ratio into each monitor's scale.
  StartDisplay(arguments);
  signalBridge_ = std::make_unique<SignalBridge>([this] { ForwardProgramEndRequest(); });
}

void LinuxPlatform::StartQt(const std::string& plugin) {
  qputenv("QT_QPA_PLATFORM", plugin.c_str());
  application_ = std::make_unique<QApplication>(qtArgc_, qtArgv_);
  QApplication::setQuitOnLastWindowClosed(false);
  timerWakeup_ = std::make_unique<TimerWakeup>();
}

void LinuxPlatform::StartDisplay(const DisplayArguments& arguments) {
  WaylandOffer offer;
  std::unique_ptr<WaylandConnection> wayland;
  if (ShouldTryWayland(arguments.forced, NamesWaylandDisplay(ReadSessionEnvironment()))) {
    wayland = WaylandConnection::Connect(offer);
  }
  const DisplayChoice choice = ChooseDisplaySystem(arguments.forced, offer);
  if (!choice.error.empty()) {
    // As without an X display: --help still works, and whatever needs the
    // display says why it cannot have it.
    displayError_ = choice.error;
    StartQt("offscreen");
    return;
  }

  if (choice.system == DisplaySystem::Wayland) {
    const char* userPlugin = std::getenv("QT_QPA_PLATFORM");
    StartQt(QtPluginFor(DisplaySystem::Wayland, false, userPlugin ? userPlugin : ""));
    auto waylandBackend = std::make_unique<WaylandBackend>(
        std::move(wayland),
        [this](const std::string& why) {
          WriteToStandardError(executable_ + ": " + why + "\n");
          ExitAtOnce(1);
        },
        [this] {
          if (programEvents_) programEvents_->MonitorsChanged();
        });
    // The dialog is where a user adding ladybugs works.
    waylandBackend->SetOutputInUse([this] {
      if (!dialog_) return WaylandBackend::OutputInUse{};
      return WaylandBackend::OutputInUse{dialog_->Dialog().ScreenName(),
                                         dialog_->Dialog().PointerOnDialog()};
    });
    backend_ = std::move(waylandBackend);
  } else {
    wayland.reset();
    const auto monitorConnection = X11Monitor::Connect(displayError_);
    // Ladybug windows need X11 (XWayland serves); without a display Qt would
    // abort, so the program starts without one and says so when it has to
    // show something.
    StartQt(QtPluginFor(DisplaySystem::X11, monitorConnection.has_value(), ""));
    if (monitorConnection) {
      backend_ = std::make_unique<X11Backend>(*monitorConnection, [this] {
        if (programEvents_) programEvents_->MonitorsChanged();
      });
    }
  }
  if (backend_) {
    if (const auto failure = backend_->InputWatchFailure()) EndBeforeStart(*failure);
  }
}

void LinuxPlatform::EndBeforeStart(const std::string& reason, int exitCode) {
  WriteToStandardError(executable_ + ": " + reason + "\n");
  _exit(exitCode);
}

LinuxPlatform::~LinuxPlatform() {
  signalBridge_.reset();
  backend_.reset();
  timerWakeup_.reset();
  application_.reset();
}

void LinuxPlatform::RemoveTaskbarEntry() {
  if (dialog_) dialog_->Dialog().RemoveTaskbarEntry();
}

std::string LinuxPlatform::ModuleFileName() const { return executable_; }

std::uintptr_t LinuxPlatform::ModuleRelativeAddress(const void* codeAddress) const {
  Dl_info info{};
  const auto address = reinterpret_cast<std::uintptr_t>(codeAddress);
  if (dladdr(codeAddress, &info) == 0 || !info.dli_fbase) return address;
  return address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

void LinuxPlatform::ForwardProgramEndRequest() {
  if (programEvents_) {
    programEvents_->EndRequested();
  } else {
    endRequestPending_ = true;
  }
}

void LinuxPlatform::SetProgramEvents(ProgramEvents* events) {
  programEvents_ = events;
  if (programEvents_ && endRequestPending_) {
    endRequestPending_ = false;
    // From the loop, as every event: the core may still be setting up.
    QTimer::singleShot(0, application_.get(), [this] { ForwardProgramEndRequest(); });
  }
}

void LinuxPlatform::RunMessageLoop() {
  if (loopEndRequested_) return;
  if (Headless()) {
    WriteToStandardError(executable_ + ": " + displayError_ + "\n");
    ExitAtOnce(1);
  }
  QApplication::exec();
}

void LinuxPlatform::EndMessageLoop() {
  loopEndRequested_ = true;
  // Queued behind what is already pending, as a posted quit message is.
  // Not quit(): Qt 6 lets a window that refuses to close (the dialog does,
  // having no close box) cancel that.
  QTimer::singleShot(0, application_.get(), [] { QCoreApplication::exit(0); });
}

void LinuxPlatform::HandlePendingEvents() { QCoreApplication::processEvents(); }

void LinuxPlatform::ExitAtOnce(int exitCode) {
  // The load script's tick counts are written when they go; _exit would
  // skip that.
  tickStats_.reset();
  std::fflush(nullptr);
  if (!Headless()) backend_->Flush();
  _exit(exitCode);
}

void LinuxPlatform::ProgramDone(int exitCode) {
  // Qt 6.4's Wayland plugin can hang for good while it stops its reading
  // threads: a read its main thread prepared for one of them is never ended
  // when that thread is told to quit before it runs again, and the other
  // thread's read then waits on it. With nothing left to save or close, the
  // process ends here and the compositor drops the rest with the connection.
  if (!Headless() && QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
    ExitAtOnce(exitCode);
}

void LinuxPlatform::ShowMessageBox(const std::string& title, const std::string& text,
                                   MessageBoxKind kind) {
  // Without a display the only boxes are errors before the loop, which the
  // core has already written to standard error.
  if (Headless()) return;
  QMessageBox box(kind == MessageBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                  QString::fromStdString(title), QString::fromStdString(text), QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  backend_->LendKeyboard(true);
  box.exec();
  backend_->LendKeyboard(false);
}

std::unique_ptr<PlatformTimer> LinuxPlatform::CreateTimer(std::function<void()> onTick) {
  return std::make_unique<QtTimer>(std::move(onTick), *timerWakeup_, tickStats_.get());
}

std::unique_ptr<LadybugWindow> LinuxPlatform::CreateLadybugWindow(const std::string& name,
                                                                  LadybugWindowEvents& events) {
  if (Headless()) throw SystemError(displayError_);
  return backend_->CreateLadybugWindow(name, events);
}

std::unique_ptr<SettingsDialog> LinuxPlatform::CreateSettingsDialog(SettingsDialogEvents& events) {
  auto handle = std::make_unique<SettingsDialogHandle>(std::make_unique<QtSettingsDialog>(events),
                                                       [this] { dialog_ = nullptr; });
  dialog_ = handle.get();
  return handle;
}

std::unique_ptr<SettingsStore> LinuxPlatform::OpenSettingsStore() {
  return IniSettingsStore::Open(DefaultSettingsFilePath(), [this](const std::string& line) {
    WriteToStandardError(executable_ + ": " + line + "\n");
  });
}

PixelSize LinuxPlatform::PrimaryScreenSize() {
  if (!Headless()) return backend_->ScreenSize();
  const QSize size = QGuiApplication::primaryScreen()->geometry().size();
  return {size.width(), size.height()};
}

bool LinuxPlatform::ShowsFractionalScales() const {
  return !Headless() && backend_->ShowsFractionalScales();
}

Monitors LinuxPlatform::DesktopMonitors() {
  if (Headless()) return Platform::DesktopMonitors();
  return backend_->DesktopMonitors();
}

PixelSize LinuxPlatform::WorkAreaSize() {
  if (!Headless()) return backend_->WorkAreaSize();
  const QSize size = QGuiApplication::primaryScreen()->availableGeometry().size();
  return {size.width(), size.height()};
}

ScreenPoint LinuxPlatform::CursorPosition() {
  return Headless() ? ScreenPoint{} : backend_->CursorPosition();
}

KeySnapshot LinuxPlatform::TakeKeySnapshot() {
  return Headless() ? KeySnapshot() : backend_->TakeKeySnapshot();
}

void LinuxPlatform::WatchInput(bool on) {
  if (!Headless()) backend_->WatchInput(on);
}

std::uint32_t LinuxPlatform::MillisecondCount() {
  return static_cast<std::uint32_t>(MonotonicMilliseconds());
}

void LinuxPlatform::OpenUrl(const std::string& url) { OpenUrlWithDesktop(url); }

void LinuxPlatform::WriteToStandardOutput(const std::string& text) {
  WriteToStandardOutputNow(text);
}

void LinuxPlatform::WriteToStandardError(const std::string& text) { WriteToStandardErrorNow(text); }

std::unique_ptr<Platform> CreatePlatform(int argc, char** argv) {
  return std::make_unique<LinuxPlatform>(argc, argv);
}

std::unique_ptr<IdleSystem> CreateIdleSystem(int argc, char** argv) {
  const DisplayArguments arguments = TakeDisplayArguments(argc, argv);
  if (!arguments.error.empty()) return nullptr;
  // The watcher itself watches the session's own idle source; only the
  // run mode it starts shows ladybugs, on the display system asked for.
  std::vector<std::string> runModeArguments{"/s"};
  if (arguments.forced) runModeArguments.push_back(PlatformArgument(*arguments.forced));
  const std::string executable = ExecutablePath(argc > 0 ? argv[0] : nullptr);
  return std::make_unique<LinuxIdleSystem>(std::filesystem::path(executable).filename().string(),
                                           executable, std::move(runModeArguments));
}

}  // namespace dotwander
