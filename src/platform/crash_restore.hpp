#pragma once

#include <termios.h>

#include <string_view>

namespace morvane::platform::crash_restore {

// The terminal as found, for a restore that must work even when the program
// is dying: a fatal signal (SIGSEGV, SIGABRT ...) or an exit that skips the
// terminal's destructor. Only async-signal-safe calls (write, tcsetattr)
// touch the terminal then.
//
// Arm() keeps `reset` (the bytes that undo what the session set; at most
// 512 are kept) and `modes`, and catches the fatal signals; Disarm() gives
// them back to whoever had them. A restore that has run, or a disarmed one,
// does nothing.
void Arm(const termios& modes, std::string_view reset);
void Disarm();

}  // namespace morvane::platform::crash_restore
