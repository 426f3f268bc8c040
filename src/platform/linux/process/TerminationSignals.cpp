/*
 * Carries signals from a handler to the message loop through a non-blocking pipe shared by all
 * functions here. Catch() comes first and makes the pipe before installing the handler that writes
 * to it. The loop then watches ReadEnd() and empties it with TakeSignals().
 */
#include "process/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace dotwander::termination_signals {
namespace {

constexpr int kCaught[] = {SIGTERM, SIGINT};

int signalPipe[2] = {-1, -1};

void SetAction(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signalNumber, &action, nullptr);
}

// May interrupt any code, so it makes only async-signal-safe calls and restores errno.
void OnSignal(int signalNumber) {
  const int savedErrno = errno;
  const auto byte = static_cast<char>(signalNumber);
  // A full pipe already holds a request to close, so a lost byte is harmless.
  [[maybe_unused]] const ssize_t ignored = write(signalPipe[1], &byte, 1);
  for (const int caught : kCaught) SetAction(caught, SIG_DFL);
  errno = savedErrno;
}

}  // namespace

std::optional<std::string> Catch() {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return std::strerror(errno);
  sigset_t unblock;
  sigemptyset(&unblock);
  for (const int caught : kCaught) {
    SetAction(caught, OnSignal);
    sigaddset(&unblock, caught);
  }
  // Before Qt starts its threads, which inherit the mask.
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  return std::nullopt;
}

int ReadEnd() { return signalPipe[0]; }

bool TakeSignals() {
  char bytes[16];
  bool received = false;
  while (read(signalPipe[0], bytes, sizeof bytes) > 0) received = true;
  return received;
}

void Release() {
  // Handlers go before the pipe, so that none writes to a closed or reused descriptor.
  for (const int caught : kCaught) SetAction(caught, SIG_DFL);
  for (int& fd : signalPipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace dotwander::termination_signals
