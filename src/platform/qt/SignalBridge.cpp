/*
 * Carries signals from a handler, where hardly any function may be called, to a Qt callback on the
 * loop. The pipe is shared by the whole file, so only one bridge may exist at a time.
 */
#include "SignalBridge.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace dotwander {
namespace {

int signalPipe[2] = {-1, -1};

void WriteSignalByte(int signalNumber) {
  // write may change errno, which the interrupted code could be about to read.
  const int savedErrno = errno;
  const auto byte = static_cast<char>(signalNumber);
  // A full pipe already holds a request to close, so a lost byte is harmless.
  [[maybe_unused]] const ssize_t ignored = write(signalPipe[1], &byte, 1);
  errno = savedErrno;
}

void InstallHandler(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

SignalBridge::SignalBridge(std::function<void()> onTerminate)
    : onTerminate_(std::move(onTerminate)) {
  // Without a pipe no handler is installed, and the signals keep their previous effect.
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    bool received = false;
    while (read(signalPipe[0], bytes, sizeof bytes) > 0) received = true;
    if (received) onTerminate_();
  });
  InstallHandler(SIGTERM, WriteSignalByte);
  InstallHandler(SIGINT, WriteSignalByte);
}

SignalBridge::~SignalBridge() {
  // The handlers go first so that none writes to a closed descriptor, then the notifier, before
  // the descriptor it watches is closed.
  InstallHandler(SIGTERM, SIG_DFL);
  InstallHandler(SIGINT, SIG_DFL);
  notifier_.reset();
  for (int& fd : signalPipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace dotwander
