#pragma once

#include <sys/types.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace morvane::testing {

// Generous, because CI runs many tests at once and under sanitizers: a
// wait for what must come only ends this late when it never comes.
inline constexpr std::chrono::milliseconds kPtyTimeout{30'000};

// The 256-colour palette index each PC colour (0 to 15) is shown in on the
// harness's default terminal type, xterm-256color: the nearest of the
// palette's fixed part (16-255), which no theme changes.
inline constexpr int kPcColourIn256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                           240, 63, 83, 87, 203, 207, 227, 231};

struct PtyOptions {
  std::vector<std::string> argv;  // argv[0] is the program's path
  // Environment changes on top of the test's own environment: a value sets
  // the variable, std::nullopt removes it. TERM defaults to xterm-256color
  // and LANG/LC_ALL to C.UTF-8 unless given here.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  std::string working_directory;  // empty: the test's own
  int columns = 80;
  int rows = 25;
  // The emulator's default colours as RGB, which cells in the default
  // colours take: libvterm's own (light grey on black) unless given. A
  // light theme shows whether the program ever leaves a cell to them.
  std::optional<std::array<unsigned char, 3>> default_foreground;
  std::optional<std::array<unsigned char, 3>> default_background;
};

// How the program ended.
struct PtyExit {
  bool exited = false;  // false: killed by `signal_number`
  int exit_code = 0;
  int signal_number = 0;
  // The shell's view: the exit code, or 128 + the signal.
  int Status() const { return exited ? exit_code : 128 + signal_number; }
};

// What libvterm holds for one cell.
struct PtyCell {
  std::string text;  // UTF-8; " " for an empty cell
  int width = 1;
  // Palette index 0-255, or -1 for the terminal's default colour, or -2 for
  // a direct RGB colour (then see the rgb fields).
  int foreground = -1;
  int background = -1;
  unsigned char foreground_rgb[3] = {};
  unsigned char background_rgb[3] = {};
  bool bold = false;
  bool reverse = false;
  bool blink = false;
  bool underline = false;
};

// A program running in a pseudo-terminal whose output is read by libvterm,
// a real terminal emulator, so that tests see the screen a user would see.
//
// The program runs as a foreground job under a small job-control parent in
// its own session, as under a shell: Ctrl+Z really stops it. Every wait has
// a timeout; the destructor kills a program that is still running.
class PtySession {
 public:
  explicit PtySession(PtyOptions options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Bytes as the keyboard sends them, e.g. "\x1B[A" for Up.
  void Send(std::string_view bytes);

  // Reads output until `predicate` holds (checked after each chunk and at
  // the start); false on timeout or when the program ended without it.
  bool WaitFor(const std::function<bool()>& predicate,
               std::chrono::milliseconds timeout = kPtyTimeout);
  // Until `text` appears anywhere on the screen.
  bool WaitForText(std::string_view text,
                   std::chrono::milliseconds timeout = kPtyTimeout);
  // Until no output has come for `quiet` and the program waits (every
  // thread asleep or stopped), so that the screen is settled.
  bool WaitQuiet(
      std::chrono::milliseconds quiet = std::chrono::milliseconds{200},
      std::chrono::milliseconds timeout = kPtyTimeout);

  // Row `row` (1-based) as UTF-8, every column, empty cells as spaces.
  std::string RowText(int row) const;
  // Every row, each followed by "\n".
  std::string ScreenText() const;
  // The cell at column, row (1-based).
  PtyCell CellAt(int column, int row) const;

  bool CursorVisible() const { return cursor_visible_; }
  bool AltScreenActive() const { return alt_screen_; }
  const std::string& Title() const { return title_; }
  int Bells() const { return bells_; }
  // Every byte the program wrote, and how many.
  const std::string& Output() const { return output_; }
  std::size_t BytesReceived() const { return output_.size(); }

  // Sets the terminal's size; the kernel sends SIGWINCH to the program.
  void Resize(int columns, int rows);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

  // Sends a signal to the program itself.
  void Signal(int signal_number);
  // Closes the terminal's side of the pseudo-terminal, as when the terminal
  // window or the connection goes away: the program's terminal is hung up.
  // The screen keeps what came before; nothing more can be sent or read.
  void HangUp();
  pid_t ProgramPid() const { return program_pid_; }
  // Until the program is stopped (Ctrl+Z); false on timeout.
  bool WaitStopped(std::chrono::milliseconds timeout = kPtyTimeout);

  // Waits for the end, reading all output meanwhile and after it.
  // std::nullopt on timeout (the program is left running).
  std::optional<PtyExit> WaitExit(
      std::chrono::milliseconds timeout = kPtyTimeout);

  // The terminal's modes before the program started and now (after exit:
  // as the program left them).
  const termios& ModesBefore() const { return modes_before_; }
  termios ModesNow() const;

 private:
  // Reads what is there within `wait`; false when nothing came.
  bool ReadOnce(std::chrono::milliseconds wait);
  // Once the program has ended: reads until everything it wrote is in.
  void DrainAfterExit();
  bool Exited();
  void Feed(const char* bytes, std::size_t length);
  friend struct PtyCallbacks;  // libvterm's callbacks

  int master_ = -1;
  int slave_ = -1;
  pid_t leader_pid_ = -1;
  pid_t program_pid_ = -1;
  std::optional<PtyExit> exit_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int columns_;
  int rows_;
  termios modes_before_{};
  bool cursor_visible_ = true;
  bool alt_screen_ = false;
  std::string title_;
  int bells_ = 0;
  std::string output_;
  // How much of output_ the emulator has been given.
  std::size_t fed_ = 0;
};

// True when two terminal mode sets are the same in every field that matters
// to a user (flags, control characters, speeds).
bool SameTerminalModes(const termios& a, const termios& b);
// The flags as hex, for failure messages.
std::string DescribeTerminalModes(const termios& modes);

}  // namespace morvane::testing
