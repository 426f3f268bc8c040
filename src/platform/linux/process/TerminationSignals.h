// SIGTERM and SIGINT caught from the program's first steps on. A signal
// only writes a byte into a pipe; the message loop reads it later (see
// SignalBridge), so a signal that comes while Qt or the X connection is
// still being set up waits there instead of killing the program unsaved.
//
// The first signal asks for the orderly end; it also gives both signals
// back their default action, so that a second one ends a program that is
// stuck (a stalled X server, say) at once.
#pragma once

#include <optional>
#include <string>

namespace dotwander::termination_signals {

// Makes the pipe, installs the handlers and unblocks both signals (a
// launcher may have blocked them). The system's reason when it cannot.
std::optional<std::string> Catch();
// The pipe's end that becomes readable when a signal came; -1 before Catch().
int ReadEnd();
// Empties the pipe; whether a signal had come.
bool TakeSignals();
// The default actions again, and the pipe closed.
void Release();

}  // namespace dotwander::termination_signals
