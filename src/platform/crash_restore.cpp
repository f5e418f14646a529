/*
 * Puts the terminal back when the process dies or exits while armed. Arm fills fixed storage and
 * installs the handlers; a fatal signal or exit then writes the reset bytes and sets the saved
 * modes. Disarm reinstates the earlier signal actions.
 */
#include "platform/crash_restore.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace morvane::platform::crash_restore {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
                                 SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};

// What a signal handler reads: fixed storage, written only while disarmed.
char reset_sequence[512];
std::size_t reset_length = 0;
termios saved_modes;
volatile sig_atomic_t armed = 0;
struct sigaction previous_actions[std::size(kFatalSignals)];

void RestoreNow() {
  if (armed == 0) return;
  // Cleared before the work, so that a second fatal signal during the write does not start the
  // restore again.
  armed = 0;
  std::size_t done = 0;
  while (done < reset_length) {
    const ssize_t written =
        write(STDOUT_FILENO, reset_sequence + done, reset_length - done);
    // A failed write ends only the loop; the modes are still set.
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
}

void OnFatalSignal(int signal_number) {
  RestoreNow();
  // Hand the signal to whoever had it before (the default action, or a
  // sanitizer's report); it is delivered again when this handler returns.
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    if (kFatalSignals[i] == signal_number) {
      sigaction(signal_number, &previous_actions[i], nullptr);
    }
  }
  // The signal is blocked while its handler runs, so this one stays pending until the return.
  raise(signal_number);
}

void AtExit() { RestoreNow(); }

}  // namespace

void Arm(const termios& modes, std::string_view reset) {
  // Arming twice would otherwise save OnFatalSignal as its own previous action.
  Disarm();
  reset_length = std::min(reset.size(), sizeof reset_sequence);
  std::memcpy(reset_sequence, reset.data(), reset_length);
  saved_modes = modes;
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    std::atexit(AtExit);
    at_exit_registered = true;
  }
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    sigaction(kFatalSignals[i], &action, &previous_actions[i]);
  }
  // Set last, so that no handler restores from half-filled storage.
  armed = 1;
}

void Disarm() {
  if (armed == 0) return;
  // From here a signal between the calls below leaves the terminal alone.
  armed = 0;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    sigaction(kFatalSignals[i], &previous_actions[i], nullptr);
  }
}

}  // namespace morvane::platform::crash_restore
