#pragma once

#include <stdexcept>

namespace morvane::platform {

// Thrown where the program notices an exit signal (Ctrl+C, SIGTERM, SIGHUP,
// SIGPIPE when standard output is a pipe whose reader has gone, and every
// other signal that by default ends the process without reporting a fault in
// it: SIGUSR1, SIGALRM, SIGXCPU, the real-time signals, ...):
// the stack unwinds, every resource is released (temporary files removed,
// the terminal restored) and main exits with 128 + the signal number.
class ExitRequested : public std::runtime_error {
 public:
  explicit ExitRequested(int signal_number);
  int signal_number() const { return signal_number_; }
  int exit_status() const { return 128 + signal_number_; }

 private:
  int signal_number_;
};

// Installs the handlers: the exit signals only set a flag, SIGWINCH sets the
// resize flag, SIGXFSZ is ignored so a file-size limit shows as EFBIG.
void InstallSignalHandlers();

// The exit signal received so far, or 0.
int PendingExitSignal();

// Throws ExitRequested when an exit signal has arrived.
void ThrowIfExitRequested();

// The status to exit with: 128 + the exit signal received, if any, whatever
// the program was doing when it came; `status` otherwise.
int ExitStatusAfterSignals(int status);

// True once after each resize signal.
bool TakeResize();

// For tests: forget any signal received.
void ResetSignalState();

// While the terminal is in use, Ctrl+Z (SIGTSTP) only sets a flag, so that the
// terminal can be restored before the process stops. A SIGTSTP that was
// ignored at start stays ignored.
void CatchSuspendSignal();
void ReleaseSuspendSignal();

// True once after each Ctrl+Z caught by CatchSuspendSignal.
bool TakeSuspend();

// True while a caught Ctrl+Z waits to be taken; leaves it waiting.
bool SuspendPending();

// Stops the process as Ctrl+Z would have, and returns once it is continued.
void StopUntilContinued();

enum class WaitResult { kInput, kSignal, kHangUp, kTimeout };

// Blocks until `fd` has input (kInput), one of the handled signals arrives
// (kSignal), the device is gone (kHangUp) or, when `timeout_milliseconds` is
// not negative, that time has passed (kTimeout). A signal that arrived before
// the call also gives kSignal at once: there is no window between looking at
// the flags and blocking in which a signal could be lost.
WaitResult WaitForInputOrSignal(int fd, int timeout_milliseconds = -1);

}  // namespace morvane::platform
