#pragma once

#include <stdexcept>

namespace morvane::platform {

// Thrown where the program notices an exit signal (Ctrl+C, SIGTERM, SIGHUP):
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

// True once after each resize signal.
bool TakeResize();

// For tests: forget any signal received.
void ResetSignalState();

}  // namespace morvane::platform
