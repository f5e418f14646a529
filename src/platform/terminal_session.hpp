#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/curses_screen.hpp"
#include "platform/terminal_capabilities.hpp"

namespace morvane::platform {

// The terminal session: its start (the checks, the signal handlers, the
// modes, the alternate screen), its end, a suspend and a resize. Drawing
// and keys are the other rooms'; this one only hands them the screen.
class TerminalSession {
 public:
  // Starts the session, or throws std::runtime_error with a line for the
  // user when standard input and output are not a terminal or TERM names
  // a type that cannot show a screen; nothing was sent then.
  // `terminal_colours`: the PC colours in the terminal's own sixteen,
  // whatever else it can show.
  explicit TerminalSession(bool terminal_colours = false);
  ~TerminalSession() { Close(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  CursesScreen& Screen() { return *screen_; }
  // As found at start, and kept after Close().
  const Capabilities& Found() const { return capabilities_; }
  // 3 when the terminal had fewer than 50 rows at start, 259 otherwise.
  std::uint16_t ScreenMode() const { return screen_mode_; }
  bool Closed() const { return screen_ == nullptr; }
  // What clears the screen left shown after Close() on a terminal without
  // an alternate screen; empty on one with it.
  const std::string& ClearLeftScreen() const { return clear_left_screen_; }

  // Leaves the terminal as it was found while the shell has it, stops as
  // Ctrl+Z would, and takes the terminal back at the size it has then. The
  // screen is to be drawn again.
  void Suspend();
  // Takes the terminal's size now, after a resize signal; the screen is to
  // be drawn again.
  void TakeNewSize();
  // Restores the terminal now; later calls do nothing.
  void Close();

 private:
  std::unique_ptr<CursesScreen> screen_;
  termios modes_at_start_{};
  Capabilities capabilities_;
  std::uint16_t screen_mode_ = 3;
  std::string clear_left_screen_;
};

}  // namespace morvane::platform
