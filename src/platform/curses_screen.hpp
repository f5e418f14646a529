#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal_keys.hpp"
#include "text/picture_colours.hpp"

namespace morvane::platform {

// At most this many characters fit in one cell's PutCharacters, the 0 not
// counted.
inline constexpr int kCellCharacters = 5;

// How a cell is shown, in the terminal's terms: a colour pair (0: the
// terminal's own colours) and the attributes beside it.
struct CellLook {
  short pair = 0;
  bool bold = false;
  bool reverse = false;
  bool blink = false;
  bool invisible = false;
};

// What ncurses's own screen holds where a cell is sent in 24-bit colours
// beside it (PutDirectColour): a character that is no blank, so that
// ncurses never clears the line over it, in an attribute no other cell
// has, so that ncurses never writes it to move the cursor across; and
// always the same, so that ncurses sends nothing when only the cell's
// picture changes.
inline constexpr wchar_t kDirectColourPlaceholder[] = L"\u00A0";
inline constexpr CellLook kDirectColourPlaceholderLook = {.invisible = true};

// One cell of a run of narrow characters drawn at once.
struct RunCell {
  wchar_t character;
  CellLook look;
};

// The terminal's screen as the rooms of the terminal see it: what they ask
// of ncurses, and nothing more, so that each room can be tested on a screen
// of its own. Rows and columns count from 0.
class TerminalScreen {
 public:
  virtual ~TerminalScreen() = default;

  virtual int Rows() const = 0;
  virtual int Columns() const = 0;
  // The colour pairs the terminal has, and one defined from colour numbers:
  // ANSI's, the 256-colour palette's, or on a direct-colour description
  // RGB values (below 256 as ANSI's, PutDirectColour's note).
  virtual int ColourPairs() const = 0;
  virtual void DefinePair(short pair, int foreground, int background) = 0;

  // A character and the combining marks on it (at most a cell's worth,
  // ended by a 0), at `row`, `column`.
  virtual void PutCharacters(int row, int column, const wchar_t* characters,
                             const CellLook& look) = 0;
  // For a character set that is not UTF-8: one of the terminal's
  // line-drawing characters by its VT100 symbol ('q', 'x', ...), or ASCII
  // text from `column` on.
  virtual void PutLineDrawing(int row, int column, char symbol,
                              const CellLook& look) = 0;
  virtual void PutAscii(int row, int column, std::string_view text,
                        const CellLook& look) = 0;
  // Narrow characters side by side on one row.
  virtual void PutRun(int row, int column, std::span<const RunCell> cells) = 0;
  // Plain text in the terminal's own colours.
  virtual void PutText(int row, int column, std::string_view text) = 0;
  // A cell of a narrow character in 24-bit colours, which ncurses has no way
  // to send: written by the next Update after ncurses's own output, which
  // leaves the terminal as ncurses expects it. The cell holds the
  // placeholder in ncurses's screen.
  virtual void PutDirectColour(int row, int column, const wchar_t* characters,
                               text::Rgb24 foreground,
                               text::Rgb24 background) = 0;
  virtual void Erase() = 0;
  virtual void MoveCursor(int row, int column) = 0;
  virtual void ShowCursor(bool visible) = 0;
  // Sends what changed since the last update, in one write.
  virtual void Update() = 0;
  virtual void Beep() = 0;
};

// The terminal through ncursesw: the one place that includes curses. Each
// call does what its ncurses namesake does, for the session's rooms.
class CursesScreen : public TerminalScreen {
 public:
  // Starts ncurses on standard input and output for the description of
  // TERM; none when there is no such description or it cannot address the
  // cursor (dumb, for one), and then nothing was sent.
  static std::unique_ptr<CursesScreen> Open();
  ~CursesScreen() override;
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  // The description's capabilities: a string (none when absent), a flag,
  // the colour count ncurses found and its key capabilities.
  std::optional<std::string> StringCapability(const char* name) const;
  bool Flag(const char* name) const;
  // A number capability, or -1 when absent.
  int Number(const char* name) const;
  bool HasColours() const;
  std::vector<KeyCapability> KeyCapabilities() const;

  // Input without echo, line buffering or CR translation, and no flush of
  // output on an interrupt.
  void SetInputModes();
  // Asks the terminal for the keypad's application sequences.
  void SendKeypadMode();
  // doupdate alone: sends what ncurses holds (a mode asked for) and takes
  // the terminal back after LeaveScreen().
  void Flush();
  // Starts colours; gives the number of colours.
  int StartColours();
  // endwin: the terminal as ncurses found it (normal screen, cursor shown,
  // keypad mode off); the next Update() takes it back.
  void LeaveScreen();
  // reset_prog_mode: the program's terminal modes again, after a stop.
  void RestoreProgramModes();
  // The terminal's new size, and a repaint of everything at the next
  // update.
  void Resize(int rows, int columns);
  void RepaintAll();

  int Rows() const override;
  int Columns() const override;
  int ColourPairs() const override;
  void DefinePair(short pair, int foreground, int background) override;
  void PutCharacters(int row, int column, const wchar_t* characters,
                     const CellLook& look) override;
  void PutLineDrawing(int row, int column, char symbol,
                      const CellLook& look) override;
  void PutAscii(int row, int column, std::string_view text,
                const CellLook& look) override;
  void PutRun(int row, int column, std::span<const RunCell> cells) override;
  void PutText(int row, int column, std::string_view text) override;
  void PutDirectColour(int row, int column, const wchar_t* characters,
                       text::Rgb24 foreground, text::Rgb24 background) override;
  void Erase() override;
  void MoveCursor(int row, int column) override;
  void ShowCursor(bool visible) override;
  void Update() override;
  void Beep() override;

 private:
  struct Handle;
  struct DirectCell {
    int row;
    int column;
    wchar_t characters[kCellCharacters + 1];
    text::Rgb24 foreground;
    text::Rgb24 background;
  };
  explicit CursesScreen(std::unique_ptr<Handle> handle);
  // Sends the 24-bit cells put since the last update, after ncurses's.
  void SendDirectCells();

  std::unique_ptr<Handle> handle_;
  // The description takes colour numbers as 24-bit values.
  bool direct_colour_numbers_ = false;
  // In the order they were put; a cell put twice is sent as put last.
  std::vector<DirectCell> direct_cells_;
};

}  // namespace morvane::platform
