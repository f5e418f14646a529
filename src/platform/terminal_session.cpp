#include "platform/terminal_session.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <stdexcept>
#include <string>

#include "platform/crash_restore.hpp"
#include "platform/signals.hpp"
#include "platform/standard_streams.hpp"
#include "text/console.hpp"

namespace morvane::platform {

TerminalSession::TerminalSession(bool terminal_colours) {
  // The locale's character set decides UTF-8 or the line-drawing fallback;
  // ncurses reads it when the screen is made. Only the character set: the
  // program formats its own dates and numbers, and loading every other
  // category too took most of a start's first half millisecond.
  std::setlocale(LC_CTYPE, "");
  if (!StandardStreamsAreTerminals()) {
    throw std::runtime_error("standard input and output must be a terminal");
  }
  tcgetattr(STDIN_FILENO, &modes_at_start_);
  // Our handlers first, so that ncurses installs none of its own: a signal
  // handler must not call endwin.
  InstallSignalHandlers();
  CatchSuspendSignal();
  TerminalFacts facts = FactsFromEnvironment();
  // A description without cursor addressing (dumb, for one) cannot show a
  // screen: refused like a type that has no description at all, before
  // anything is sent.
  screen_ = CursesScreen::Open();
  if (screen_ == nullptr) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes_at_start_);
    ReleaseSuspendSignal();
    throw std::runtime_error("cannot use the terminal type \"" + facts.term +
                             "\"");
  }
  CursesScreen& screen = *screen_;
  crash_restore::Arm(modes_at_start_, ResetSequence(screen));
  clear_left_screen_ = ClearWithoutAlternateScreen(screen);
  screen.SetInputModes();
  // Keypad mode: the terminal sends the keypad's application sequences.
  screen.SendKeypadMode();
  screen.ShowCursor(false);

  // Until a screen has once been ended and resumed, ncurses takes it for one
  // that low-level terminfo code drives and flushes its output after every
  // cursor move, so that one frame reaches the terminal in a write per
  // changed stretch of a row. Ended and resumed once now, before colours are
  // started (a resume with colours on would reset the terminal's palette)
  // and before anything is drawn, every later update is a single write.
  screen.LeaveScreen();
  screen.Flush();

  facts.has_colours = screen.HasColours();
  facts.colours = screen.Number("colors");
  facts.direct_colour_flag = screen.Flag("RGB") || screen.Flag("Tc");
  facts.terminal_colours = terminal_colours;
  capabilities_ = CapabilitiesOf(facts);
  if (capabilities_.pc_colours > 0) screen.StartColours();
  screen_mode_ =
      screen.Rows() < 50 ? text::kScreenMode25Rows : text::kScreenMode50Rows;
  // Enter the alternate screen now, cleared and with the cursor hidden.
  screen.Erase();
  screen.Update();
}

void TerminalSession::Suspend() {
  screen_->LeaveScreen();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &modes_at_start_);
  StopUntilContinued();
  // The next update restores the program's modes and the alternate screen;
  // the size may have changed meanwhile.
  screen_->RestoreProgramModes();
  TakeNewSize();
}

void TerminalSession::TakeNewSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
      size.ws_col > 0) {
    screen_->Resize(size.ws_row, size.ws_col);
  }
  screen_->RepaintAll();
}

void TerminalSession::Close() {
  if (screen_ == nullptr) return;
  crash_restore::Disarm();
  // endwin leaves the alternate screen and shows the cursor; the modes are
  // then set back exactly as they were found.
  screen_->LeaveScreen();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &modes_at_start_);
  screen_.reset();
  ReleaseSuspendSignal();
}

}  // namespace morvane::platform
