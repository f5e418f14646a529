#include "platform/terminal.hpp"

#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/crash_restore.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_keys.hpp"
#include "text/ascii_fallback.hpp"
#include "text/console.hpp"
#include "text/cp437.hpp"
#include "text/pc_colours.hpp"
#include "text/preview_pane.hpp"
#include "text/text_screen.hpp"
#include "text/utf8.hpp"

// The one file that talks to ncurses. It comes last, and without its
// function-like macros (erase, move, clear), which would break other headers.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace morvane::platform {
namespace {

constexpr int kLayoutColumns = 80;

// PC colour numbers put red in bit 2 and blue in bit 0; ANSI the other way.
short AnsiColour(int pc_colour) {
  const int low = pc_colour & 7;
  return static_cast<short>(((low & 1) << 2) | (low & 2) | ((low & 4) >> 2));
}

bool NoColorRequested() {
  const char* no_color = std::getenv("NO_COLOR");
  return no_color != nullptr && no_color[0] != '\0';
}

enum class ColourMode { kColours16, kColours8, kMonochrome };

// The terminal description's string capability `name`, or null when it has
// none (absent, cancelled, or not a string capability).
const char* StringCapability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

bool HasCursorAddressing() { return StringCapability("cup") != nullptr; }

// The bytes that undo what the session sets, in reverse: attributes, keypad
// mode, cursor, alternate screen; kept for a restore on a fatal signal.
std::string ResetSequence() {
  std::string reset;
  for (const char* name : {"sgr0", "rmkx", "cnorm", "rmcup"}) {
    if (const char* capability = StringCapability(name)) reset += capability;
  }
  return reset;
}

// Everything the one terminal session keeps.
struct TerminalSession {
  SCREEN* screen = nullptr;
  termios modes_at_start{};
  bool closed = false;
  bool utf8 = true;
  ColourMode colour_mode = ColourMode::kMonochrome;
  std::uint16_t screen_mode = text::kScreenMode25Rows;
  int layout_rows = 25;

  // The last screen the program presented, kept so that it can be shown
  // again after a resize or a suspend.
  std::vector<text::Cell> frame;
  int cursor_column = 1;  // screen coordinates
  int cursor_row = 1;
  bool cursor_hidden = true;
  bool have_frame = false;

  // The generation of the screen presented last, whose rows not marked
  // changed since then need no comparing (0: none yet); and the frame's
  // cells that changed since the last draw, in row order.
  std::uint64_t last_presented = 0;
  std::vector<std::size_t> changed_cells;
  // The first cells of wide characters on the terminal that a change since
  // the last draw breaks apart, in the frame's indexes.
  std::vector<std::size_t> broken_wide_heads;

  // Whether the terminal shows the frame as it was at the last draw, and
  // the cursor it was drawn with; invalid after a resize, a suspend or the
  // notice, when everything is drawn again.
  bool shown_valid = false;
  int shown_cursor_column = 0;
  int shown_cursor_row = 0;
  bool shown_cursor_hidden = true;
  // Whether the terminal shows the notice that it is too small instead of
  // the frame: keys are then read and dropped, as the user cannot see what
  // they would act on.
  bool notice_shown = false;
  // Whether the terminal was last told to send the keypad's application
  // sequences: it is told before keys are first read after a start or a
  // suspend, whose endwin has told it the other way.
  bool keypad_sent = false;

  // One colour pair per foreground and background combination, made when
  // first needed (16 x 8 combinations at most).
  short pairs[16 * 8] = {};
  short next_pair = 1;

  std::deque<text::PcKey> keys;
  std::optional<KeyInput> input;

  // The area beside the 80 columns: what the terminal shows there, with the
  // size the area had when it was drawn; empty once the area was cleared.
  text::PreviewGlyphs side_glyphs = text::PreviewGlyphs::kBraille;
  int side_columns = 0;
  int side_rows = 0;
  std::vector<text::Cell> side_frame;
  std::function<void()> idle_hook;
};

attr_t BlinkAttribute(text::TextAttribute attribute) {
  return (attribute & 0x80) != 0 ? A_BLINK : A_NORMAL;
}

short PairFor(TerminalSession& state, short foreground, short background) {
  const int index = foreground * 8 + background;
  if (state.pairs[index] == 0) {
    if (state.next_pair >= COLOR_PAIRS) return 0;
    init_pair(state.next_pair, foreground, background);
    state.pairs[index] = state.next_pair++;
  }
  return state.pairs[index];
}

// The attributes and colour pair that show a PC attribute byte.
//
// Without colours (a monochrome terminal, or NO_COLOR set) a cell whose
// background is none of black, blue and light grey (the highlight bar and the
// selected button, on cyan) is reverse video, and a yellow or light red
// foreground (marked rows, warnings) is bold.
attr_t CursesAttributes(TerminalSession& state, text::TextAttribute attribute,
                        short& pair) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  attr_t result = BlinkAttribute(attribute);
  pair = 0;
  switch (state.colour_mode) {
    case ColourMode::kColours16:
      pair = PairFor(state,
                     static_cast<short>(AnsiColour(foreground) +
                                        ((foreground & 8) != 0 ? 8 : 0)),
                     AnsiColour(background));
      break;
    case ColourMode::kColours8:
      pair = PairFor(state, AnsiColour(foreground), AnsiColour(background));
      if ((foreground & 8) != 0) result |= A_BOLD;
      break;
    case ColourMode::kMonochrome:
      if (background != text::kBlack && background != text::kBlue &&
          background != text::kLightGrey) {
        result |= A_REVERSE;
      }
      if (foreground == text::kYellow || foreground == text::kLightRed) {
        result |= A_BOLD;
      }
      break;
  }
  return result;
}

// The characters of a cell's glyph that a terminal cell can hold, each
// control character replaced by its glyph so that nothing from a cell can act
// on the terminal; a space for an empty glyph.
struct GlyphCharacters {
  explicit GlyphCharacters(std::string_view glyph) {
    for (std::size_t i = 0; i < glyph.size() && count < CCHARW_MAX;) {
      const text::DecodedChar decoded = text::DecodeUtf8(glyph, i);
      characters[count++] =
          static_cast<wchar_t>(text::ControlGlyph(decoded.character));
      i += decoded.length;
    }
    if (count == 0) characters[count++] = L' ';
  }

  wchar_t characters[CCHARW_MAX + 1] = {};
  std::size_t count = 0;
};

void DrawCell(TerminalSession& state, int column, int row,
              const text::Cell& cell) {
  short pair = 0;
  const attr_t attributes = CursesAttributes(state, cell.attribute, pair);
  const GlyphCharacters glyph(cell.glyph);
  const int y = row - 1;
  const int x = column - 1;
  if (state.utf8) {
    cchar_t wide{};
    setcchar(&wide, glyph.characters, attributes, pair, nullptr);
    mvadd_wch(y, x, &wide);
    return;
  }
  const auto first = static_cast<char32_t>(glyph.characters[0]);
  const chtype colours = attributes | COLOR_PAIR(pair);
  if (const char symbol = text::LineDrawingSymbol(first); symbol != '\0') {
    mvaddch(y, x, NCURSES_ACS(symbol) | colours);
    return;
  }
  move(y, x);
  for (char ascii : text::AsciiFallback(first)) {
    addch(static_cast<unsigned char>(ascii) | colours);
  }
}

// Draws the frame's cell at `index`; a wide character's tail is drawn from
// its first cell, which covers both.
void DrawFrameCell(TerminalSession& state, std::size_t index) {
  const int row = static_cast<int>(index / kLayoutColumns) + 1;
  const int column = static_cast<int>(index % kLayoutColumns) + 1;
  const bool tail = state.frame[index].wide_tail && column > 1;
  DrawCell(state, tail ? column - 1 : column, row,
           state.frame[index - (tail ? 1 : 0)]);
}

// A cell ncurses can take as part of a run: one printable ASCII character.
bool IsAsciiCell(const text::Cell& cell) {
  return cell.glyph.size() == 1 && text::IsPrintableAscii(cell.glyph[0]) &&
         !cell.wide_tail;
}

// Draws cells [index, index + count) of one row, all ASCII cells, in one
// call, and leaves the cursor where drawing them one by one would have: after
// the last, or at the start of the next row.
void DrawAsciiRun(TerminalSession& state, std::size_t index,
                  std::size_t count) {
  cchar_t run[kLayoutColumns];
  // A run mostly keeps one colour: its curses form is worked out once per
  // change of attribute.
  text::TextAttribute last_attribute = state.frame[index].attribute;
  short pair = 0;
  attr_t attributes = CursesAttributes(state, last_attribute, pair);
  for (std::size_t i = 0; i < count; ++i) {
    const text::Cell& cell = state.frame[index + i];
    if (cell.attribute != last_attribute) {
      last_attribute = cell.attribute;
      attributes = CursesAttributes(state, last_attribute, pair);
    }
    const wchar_t text[2] = {static_cast<wchar_t>(cell.glyph[0]), L'\0'};
    setcchar(&run[i], text, attributes, pair, nullptr);
  }
  const int y = static_cast<int>(index / kLayoutColumns);
  const int x = static_cast<int>(index % kLayoutColumns);
  const int end = x + static_cast<int>(count);
  mvadd_wchnstr(y, x, run, static_cast<int>(count));
  if (end < COLS) {
    move(y, end);
  } else if (y + 1 < LINES) {
    move(y + 1, 0);
  } else {
    move(y, COLS - 1);
  }
}

// Draws the frame's cells at `indices` (ascending) that lie in the first
// `visible_cells`: runs of ASCII cells side by side on a row at once, the
// others one by one.
void DrawFrameCells(TerminalSession& state,
                    const std::vector<std::size_t>& indices,
                    std::size_t visible_cells) {
  for (std::size_t k = 0; k < indices.size();) {
    const std::size_t index = indices[k];
    if (index >= visible_cells) break;
    if (!state.utf8 || !IsAsciiCell(state.frame[index])) {
      DrawFrameCell(state, index);
      ++k;
      continue;
    }
    std::size_t count = 1;
    while (k + count < indices.size() && indices[k + count] == index + count &&
           (index + count) % kLayoutColumns != 0 &&
           index + count < visible_cells &&
           IsAsciiCell(state.frame[index + count])) {
      ++count;
    }
    DrawAsciiRun(state, index, count);
    k += count;
  }
}

// Called before the frame's cell at `index` takes a new content: when it
// holds half of a wide character, that character is on the terminal and is
// about to be broken apart.
void NoteBrokenWidePair(TerminalSession& state, std::size_t index) {
  const std::size_t column = index % kLayoutColumns;
  if (state.frame[index].wide_tail && column > 0) {
    state.broken_wide_heads.push_back(index - 1);
  } else if (column + 1 < kLayoutColumns && state.frame[index + 1].wide_tail) {
    state.broken_wide_heads.push_back(index);
  }
}

// Clears in ncurses's screen, as two narrow blanks, each wide character that
// the changes break apart, before any of the changed cells is drawn. Drawn
// over in place, the half left over stays marked as part of a wide
// character, and a run of cells drawn from there on is taken to start in
// the middle of one: ncurses blanks the cells back to its start, which is
// the character just drawn beside it. The blanks cost nothing on the wire:
// every cell they cover is drawn again.
void ClearBrokenWideCharacters(TerminalSession& state,
                               std::size_t visible_cells) {
  cchar_t blank{};
  const wchar_t space[2] = {L' ', L'\0'};
  setcchar(&blank, space, A_NORMAL, 0, nullptr);
  for (const std::size_t head : state.broken_wide_heads) {
    if (head + 1 >= visible_cells) continue;
    // The head first, then the half that ncurses marks as its extension.
    for (const std::size_t index : {head, head + 1}) {
      mvadd_wch(static_cast<int>(index / kLayoutColumns),
                static_cast<int>(index % kLayoutColumns), &blank);
    }
  }
  state.broken_wide_heads.clear();
}

bool TerminalTooSmall(const TerminalSession& state) {
  return COLS < kLayoutColumns || LINES < state.layout_rows - 1;
}

// The notice for a terminal smaller than the layout, on one line of the
// terminal's width: the longest form that fits.
std::string SizeNotice(const TerminalSession& state) {
  const std::string needed = std::to_string(kLayoutColumns) + " x " +
                             std::to_string(state.layout_rows - 1);
  const std::string size = std::to_string(COLS) + " x " + std::to_string(LINES);
  const std::string forms[] = {
      "Morvane needs a terminal of at least " + needed + "; this one is " +
          size + ".",
      "Needs at least " + needed + "; this is " + size + ".",
      "Needs " + needed + "; is " + size + ".",
      "Needs " + needed + ".",
  };
  for (const std::string& form : forms) {
    if (form.size() <= static_cast<std::size_t>(COLS)) return form;
  }
  return forms[std::size(forms) - 1].substr(0, static_cast<std::size_t>(COLS));
}

void ShowSizeNotice(TerminalSession& state) {
  const std::string notice = SizeNotice(state);
  attrset(A_NORMAL);
  erase();
  mvaddnstr(0, 0, notice.c_str(), static_cast<int>(notice.size()));
  curs_set(0);
  state.shown_valid = false;
  state.notice_shown = true;
}

// The area beside the layout, as wide as the terminal has columns for it;
// none while the size notice is shown.
int SideAreaColumns(const TerminalSession& state) {
  if (TerminalTooSmall(state)) return 0;
  return text::SideAreaColumns(COLS);
}

// Draws the side area's cell at column, row of the area; a wide
// character's tail is drawn from its first cell.
void DrawSideCell(TerminalSession& state, int column, int row) {
  const std::size_t index =
      static_cast<std::size_t>(row - 1) * state.side_columns + column - 1;
  const bool tail = state.side_frame[index].wide_tail && column > 1;
  DrawCell(state, text::kSideAreaFirstColumn - 1 + column - (tail ? 1 : 0), row,
           state.side_frame[index - (tail ? 1 : 0)]);
}

// After the screen was cleared: the side area is shown again when the
// terminal kept its size, and is otherwise left blank for its owner to
// draw afresh at the new size.
void RedrawSide(TerminalSession& state) {
  if (state.side_columns != SideAreaColumns(state) ||
      state.side_rows != LINES) {
    state.side_frame.clear();
    state.side_columns = 0;
    state.side_rows = 0;
    return;
  }
  const text::Cell blank;
  for (int row = 1; row <= state.side_rows; ++row) {
    for (int column = 1; column <= state.side_columns; ++column) {
      const std::size_t index =
          static_cast<std::size_t>(row - 1) * state.side_columns + column - 1;
      if (!(state.side_frame[index] == blank)) DrawSideCell(state, column, row);
    }
  }
}

// Puts the terminal's cursor back where the program's screen has it, after
// drawing beside the layout.
void PlaceCursor(const TerminalSession& state, int visible_rows) {
  if (state.cursor_hidden || state.cursor_row > visible_rows) {
    curs_set(0);
  } else {
    move(state.cursor_row - 1, state.cursor_column - 1);
    curs_set(1);
  }
}

// Shows the kept frame, sending only the cells that changed.
void Draw(TerminalSession& state) {
  if (!state.have_frame) return;
  if (TerminalTooSmall(state)) {
    state.changed_cells.clear();
    state.broken_wide_heads.clear();
    ShowSizeNotice(state);
    RedrawSide(state);
    wnoutrefresh(stdscr);
    doupdate();
    return;
  }
  // An 80 x 24 terminal shows the layout without its last row.
  const int visible_rows = std::min(LINES, state.layout_rows);
  const std::size_t visible_cells =
      static_cast<std::size_t>(visible_rows) * kLayoutColumns;
  if (state.shown_valid) {
    if (state.changed_cells.empty() &&
        state.cursor_hidden == state.shown_cursor_hidden &&
        state.cursor_column == state.shown_cursor_column &&
        state.cursor_row == state.shown_cursor_row) {
      return;  // nothing to send
    }
    ClearBrokenWideCharacters(state, visible_cells);
    DrawFrameCells(state, state.changed_cells, visible_cells);
  } else {
    state.broken_wide_heads.clear();
    attrset(A_NORMAL);
    erase();
    std::vector<std::size_t> every_cell(visible_cells);
    std::iota(every_cell.begin(), every_cell.end(), std::size_t{0});
    DrawFrameCells(state, every_cell, visible_cells);
    RedrawSide(state);
  }
  state.changed_cells.clear();
  state.shown_valid = true;
  state.notice_shown = false;
  PlaceCursor(state, visible_rows);
  state.shown_cursor_hidden = state.cursor_hidden;
  state.shown_cursor_column = state.cursor_column;
  state.shown_cursor_row = state.cursor_row;
  wnoutrefresh(stdscr);
  doupdate();
}

void ApplyNewSize(TerminalSession& state) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
      size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  clearok(curscr, TRUE);
  state.shown_valid = false;
  Draw(state);
}

void Suspend(TerminalSession& state) {
  // Leave the terminal as it was found while the shell has it.
  endwin();
  state.keypad_sent = false;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &state.modes_at_start);
  StopUntilContinued();
  // The next update restores the program's modes and the alternate screen;
  // the size may have changed meanwhile.
  reset_prog_mode();
  ApplyNewSize(state);
}

// Handles what the signals asked for; throws ExitRequested for an exit.
void HandleSignals(TerminalSession& state) {
  ThrowIfExitRequested();
  if (TakeSuspend()) Suspend(state);
  if (TakeResize()) ApplyNewSize(state);
}

// The description's key capabilities: every string capability whose
// terminfo name starts with "k", in the order terminfo lists them.
std::vector<KeyCapability> KeyCapabilities() {
  std::vector<KeyCapability> keys;
  for (std::size_t i = 0; strnames[i] != nullptr; ++i) {
    const char* name = strnames[i];
    if (name[0] != 'k') continue;
    if (const char* value = StringCapability(name))
      keys.push_back({name, value});
  }
  return keys;
}

}  // namespace

struct Terminal::State {
  TerminalSession session;
};

Terminal::Terminal() : state_(std::make_unique<State>()) {
  TerminalSession& session = state_->session;
  // The locale's character set decides UTF-8 or the line-drawing fallback;
  // ncurses reads it when the screen is made. Only the character set: the
  // program formats its own dates and numbers, and loading every other
  // category too took most of a start's first half millisecond.
  std::setlocale(LC_CTYPE, "");
  if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) {
    throw std::runtime_error("standard input and output must be a terminal");
  }
  tcgetattr(STDIN_FILENO, &session.modes_at_start);
  // Our handlers first, so that ncurses installs none of its own: a signal
  // handler must not call endwin.
  InstallSignalHandlers();
  CatchSuspendSignal();
  session.screen = newterm(nullptr, stdout, stdin);
  // A description without cursor addressing (dumb, for one) cannot show a
  // screen: refused like a type that has no description at all, before
  // anything is sent.
  if (session.screen != nullptr) {
    set_term(session.screen);
    if (!HasCursorAddressing()) {
      delscreen(session.screen);
      session.screen = nullptr;
      tcsetattr(STDIN_FILENO, TCSADRAIN, &session.modes_at_start);
    }
  }
  if (session.screen == nullptr) {
    ReleaseSuspendSignal();
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal type \"") +
                             (term != nullptr ? term : "") + "\"");
  }
  crash_restore::Arm(session.modes_at_start, ResetSequence());
  cbreak();
  noecho();
  nonl();
  // Keypad mode: the terminal sends the keypad's application sequences.
  // The keys are read from standard input and decoded here, not by ncurses.
  keypad(stdscr, TRUE);
  curs_set(0);

  // Until a screen has once been ended and resumed, ncurses takes it for one
  // that low-level terminfo code drives and flushes its output after every
  // cursor move, so that one frame reaches the terminal in a write per
  // changed stretch of a row. Ended and resumed once now, before colours are
  // started (a resume with colours on would reset the terminal's palette)
  // and before anything is drawn, every later update is a single write.
  endwin();
  doupdate();

  session.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  session.input.emplace(STDIN_FILENO, DescriptionBindings(KeyCapabilities()),
                        session.utf8);
  // The Linux console's fonts have the half blocks but no braille.
  const char* term = std::getenv("TERM");
  if (!session.utf8) {
    session.side_glyphs = text::PreviewGlyphs::kNone;
  } else if (term != nullptr && std::strncmp(term, "linux", 5) == 0) {
    session.side_glyphs = text::PreviewGlyphs::kHalfBlocks;
  }
  if (has_colors() && !NoColorRequested()) {
    start_color();
    session.colour_mode =
        COLORS >= 16 ? ColourMode::kColours16 : ColourMode::kColours8;
  }
  session.screen_mode =
      LINES < 50 ? text::kScreenMode25Rows : text::kScreenMode50Rows;
  session.layout_rows = text::ScreenRows(session.screen_mode);
  session.frame.assign(
      static_cast<std::size_t>(kLayoutColumns) * session.layout_rows,
      text::Cell{});
  // Enter the alternate screen now, cleared and with the cursor hidden.
  erase();
  wnoutrefresh(stdscr);
  doupdate();
}

Terminal::~Terminal() { Close(); }

std::uint16_t Terminal::ScreenMode() const {
  return state_->session.screen_mode;
}

int Terminal::Colours() const {
  switch (state_->session.colour_mode) {
    case ColourMode::kColours16:
      return 16;
    case ColourMode::kColours8:
      return 8;
    case ColourMode::kMonochrome:
      break;
  }
  return 0;
}

bool Terminal::Utf8() const { return state_->session.utf8; }

bool Terminal::KeyReady() {
  TerminalSession& state = state_->session;
  if (state.closed) return false;
  if (!state.keypad_sent) {
    keypad(stdscr, TRUE);
    doupdate();
    state.keypad_sent = true;
  }
  state.input->Read();
  while (const auto key = state.input->NextKey()) state.keys.push_back(*key);
  if (state.notice_shown) state.keys.clear();
  return !state.keys.empty();
}

text::PcKey Terminal::WaitForKey() {
  if (state_->session.closed) throw std::logic_error("the terminal is closed");
  for (;;) {
    HandleSignals(state_->session);
    if (KeyReady()) {
      const text::PcKey key = state_->session.keys.front();
      state_->session.keys.pop_front();
      return key;
    }
    // A sequence begun waits only for the rest of its key delay; the idle
    // work waits until it is decoded.
    const int held = state_->session.input->MillisecondsLeft();
    if (held < 0 && state_->session.idle_hook) {
      state_->session.idle_hook();
      if (KeyReady()) continue;
    }
    if (WaitForInputOrSignal(STDIN_FILENO, held) == WaitResult::kHangUp) {
      // The terminal is gone; nobody is left to press a key.
      throw ExitRequested(SIGHUP);
    }
  }
}

void Terminal::Present(const text::TextScreen& screen) {
  TerminalSession& state = state_->session;
  if (state.closed) return;
  if (TakeSuspend()) Suspend(state);
  if (TakeResize()) ApplyNewSize(state);
  const int rows = std::min(screen.Rows(), state.layout_rows);
  const int layout_columns = std::min(screen.Columns(), kLayoutColumns);
  // Rows of the screen presented last that have not changed since hold what
  // the frame holds; any other screen is compared whole.
  const bool same_screen = screen.Generation() == state.last_presented;
  for (int row = 1; row <= rows; ++row) {
    if (same_screen && !screen.RowChanged(row)) continue;
    for (int column = 1; column <= layout_columns; ++column) {
      const std::size_t index =
          static_cast<std::size_t>(row - 1) * kLayoutColumns + column - 1;
      if (const text::Cell& cell = screen.At(column, row);
          !(state.frame[index] == cell)) {
        NoteBrokenWidePair(state, index);
        state.frame[index] = cell;
        state.changed_cells.push_back(index);
      }
    }
  }
  state.last_presented = screen.Generation();
  state.cursor_hidden = screen.CursorHidden();
  state.cursor_column = screen.WindowLeft() + screen.CursorColumn() - 1;
  state.cursor_row = screen.WindowTop() + screen.CursorRow() - 1;
  state.have_frame = true;
  Draw(state);
}

int Terminal::SideColumns() {
  if (state_->session.closed) return 0;
  return SideAreaColumns(state_->session);
}

int Terminal::SideRows() {
  if (state_->session.closed) return 0;
  return SideColumns() > 0 ? LINES : 0;
}

text::PreviewGlyphs Terminal::SideGlyphs() {
  return state_->session.side_glyphs;
}

void Terminal::PresentSide(const text::TextScreen& side) {
  TerminalSession& state = state_->session;
  if (state.closed) return;
  // A resize or a suspend that arrives meanwhile is left to WaitForKey,
  // which handles it and then calls the idle hook again to draw afresh.
  // Drawn only beside a layout that is shown, and only at the size the
  // area has now: a screen made before a resize would not fit it.
  if (!state.shown_valid || side.Columns() != SideColumns() ||
      side.Rows() != SideRows() || side.Columns() == 0) {
    return;
  }
  if (state.side_columns != side.Columns() || state.side_rows != side.Rows()) {
    // The area was cleared with the screen, and is blank.
    state.side_columns = side.Columns();
    state.side_rows = side.Rows();
    state.side_frame.assign(
        static_cast<std::size_t>(state.side_columns) * state.side_rows,
        text::Cell{});
  }
  bool drawn = false;
  for (int row = 1; row <= state.side_rows; ++row) {
    for (int column = 1; column <= state.side_columns; ++column) {
      const std::size_t index =
          static_cast<std::size_t>(row - 1) * state.side_columns + column - 1;
      if (const text::Cell& cell = side.At(column, row);
          !(state.side_frame[index] == cell)) {
        state.side_frame[index] = cell;
        DrawSideCell(state, column, row);
        drawn = true;
      }
    }
  }
  if (!drawn) return;
  PlaceCursor(state, std::min(LINES, state.layout_rows));
  wnoutrefresh(stdscr);
  doupdate();
}

void Terminal::SetIdleHook(std::function<void()> hook) {
  state_->session.idle_hook = std::move(hook);
}

void Terminal::Close() {
  TerminalSession& state = state_->session;
  if (state.closed || state.screen == nullptr) return;
  state.closed = true;
  crash_restore::Disarm();
  // endwin leaves the alternate screen and shows the cursor; the modes are
  // then set back exactly as they were found.
  endwin();
  tcsetattr(STDIN_FILENO, TCSADRAIN, &state.modes_at_start);
  delscreen(state.screen);
  state.screen = nullptr;
  ReleaseSuspendSignal();
}

}  // namespace morvane::platform
