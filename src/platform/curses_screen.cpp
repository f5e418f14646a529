#include "platform/curses_screen.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "text/utf8.hpp"

// The one file that includes curses. It comes last, and without its
// function-like macros (erase, move, clear), which would break other
// headers; term.h's names of capabilities are macros too, so nothing below
// names a variable after one.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace morvane::platform {
namespace {

static_assert(kCellCharacters == CCHARW_MAX);

const char* StringCapabilityOrNull(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

attr_t AttributesOf(const CellLook& look) {
  attr_t attributes = A_NORMAL;
  if (look.bold) attributes |= A_BOLD;
  if (look.reverse) attributes |= A_REVERSE;
  if (look.blink) attributes |= A_BLINK;
  if (look.invisible) attributes |= A_INVIS;
  return attributes;
}

// A string capability with its parameters, or nothing without it.
std::string Parameterised(const char* name, int first, int second = 0) {
  const char* capability = StringCapabilityOrNull(name);
  if (capability == nullptr) return {};
  const char* text = tiparm(capability, first, second);
  return text != nullptr ? text : "";
}

std::string Plain(const char* name) {
  const char* capability = StringCapabilityOrNull(name);
  return capability != nullptr ? capability : "";
}

void AppendNumber(std::string& out, unsigned number) {
  char digits[4];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) out += digits[--count];
}

// The parameters of a 24-bit foreground (38) or background (48), in the
// form every terminal that takes such colours reads.
void AppendDirectColour(std::string& out, unsigned which, text::Rgb24 colour) {
  AppendNumber(out, which);
  out += ";2;";
  AppendNumber(out, colour.r);
  out += ';';
  AppendNumber(out, colour.g);
  out += ';';
  AppendNumber(out, colour.b);
}

// A description of 2^24 colours (xterm-direct) takes colour numbers from 8
// on as 24-bit values (some from 16 or 256 on), and sends the eight normal
// colours in their standard form. The eight bright ones are given by their
// PC values, each component 0x55 or, where the colour has it, 0xFF: every
// one at least 0x5500, which none of them takes for an index.
constexpr int kDirectColourCount = 1 << 24;

int DirectColourNumber(int ansi_colour) {
  if (ansi_colour < 8 || ansi_colour >= 16) return ansi_colour;
  const auto component = [&](int bit) {
    return (ansi_colour & bit) != 0 ? 0xFF : 0x55;
  };
  return component(1) << 16 | component(2) << 8 | component(4);
}

void WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      // The terminal is gone; the session finds out when it reads.
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

struct CursesScreen::Handle {
  SCREEN* screen = nullptr;
};

std::unique_ptr<CursesScreen> CursesScreen::Open() {
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return nullptr;
  set_term(screen);
  // The keys are read by the program itself (terminal_keys), never by
  // ncurses: its look for typeahead during an update would only poll
  // standard input between lines and leave a frame half sent while a key
  // waits.
  typeahead(-1);
  if (StringCapabilityOrNull("cup") == nullptr) {
    delscreen(screen);
    return nullptr;
  }
  auto handle = std::make_unique<Handle>();
  handle->screen = screen;
  return std::unique_ptr<CursesScreen>(new CursesScreen(std::move(handle)));
}

CursesScreen::CursesScreen(std::unique_ptr<Handle> handle)
    : handle_(std::move(handle)) {}

CursesScreen::~CursesScreen() { delscreen(handle_->screen); }

std::optional<std::string> CursesScreen::StringCapability(
    const char* name) const {
  if (const char* value = StringCapabilityOrNull(name)) return value;
  return std::nullopt;
}

bool CursesScreen::Flag(const char* name) const {
  return tigetflag(const_cast<char*>(name)) > 0;
}

int CursesScreen::Number(const char* name) const {
  const int value = tigetnum(const_cast<char*>(name));
  return value >= 0 ? value : -1;
}

bool CursesScreen::HasColours() const { return has_colors(); }

std::vector<KeyCapability> CursesScreen::KeyCapabilities() const {
  std::vector<KeyCapability> keys;
  for (std::size_t i = 0; strnames[i] != nullptr; ++i) {
    const char* name = strnames[i];
    if (name[0] != 'k') continue;
    if (const char* value = StringCapabilityOrNull(name)) {
      keys.push_back({name, value});
    }
  }
  return keys;
}

void CursesScreen::SetInputModes() {
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
}

void CursesScreen::SendKeypadMode() { keypad(stdscr, TRUE); }

void CursesScreen::Flush() { doupdate(); }

int CursesScreen::StartColours() {
  start_color();
  direct_colour_numbers_ = COLORS >= kDirectColourCount;
  return COLORS;
}

void CursesScreen::LeaveScreen() { endwin(); }

void CursesScreen::RestoreProgramModes() { reset_prog_mode(); }

void CursesScreen::Resize(int rows, int width) { resize_term(rows, width); }

void CursesScreen::RepaintAll() { clearok(curscr, TRUE); }

int CursesScreen::Rows() const { return LINES; }

int CursesScreen::Columns() const { return COLS; }

int CursesScreen::ColourPairs() const { return COLOR_PAIRS; }

void CursesScreen::DefinePair(short pair, int foreground, int background) {
  if (direct_colour_numbers_) {
    init_extended_pair(pair, DirectColourNumber(foreground),
                       DirectColourNumber(background));
  } else {
    init_pair(pair, static_cast<short>(foreground),
              static_cast<short>(background));
  }
}

void CursesScreen::PutCharacters(int row, int column, const wchar_t* characters,
                                 const CellLook& look) {
  cchar_t wide{};
  setcchar(&wide, characters, AttributesOf(look), look.pair, nullptr);
  mvadd_wch(row, column, &wide);
}

void CursesScreen::PutLineDrawing(int row, int column, char symbol,
                                  const CellLook& look) {
  mvaddch(row, column,
          NCURSES_ACS(symbol) | AttributesOf(look) | COLOR_PAIR(look.pair));
}

void CursesScreen::PutAscii(int row, int column, std::string_view text,
                            const CellLook& look) {
  const chtype colours = AttributesOf(look) | COLOR_PAIR(look.pair);
  move(row, column);
  for (char ascii : text) addch(static_cast<unsigned char>(ascii) | colours);
}

void CursesScreen::PutRun(int row, int column, std::span<const RunCell> cells) {
  cchar_t run[256];
  const int count = static_cast<int>(std::min<std::size_t>(cells.size(), 256));
  for (int i = 0; i < count; ++i) {
    const wchar_t text[2] = {cells[i].character, L'\0'};
    setcchar(&run[i], text, AttributesOf(cells[i].look), cells[i].look.pair,
             nullptr);
  }
  mvadd_wchnstr(row, column, run, count);
}

void CursesScreen::PutText(int row, int column, std::string_view text) {
  attrset(A_NORMAL);
  mvaddnstr(row, column, text.data(), static_cast<int>(text.size()));
}

void CursesScreen::PutDirectColour(int row, int column,
                                   const wchar_t* characters,
                                   text::Rgb24 foreground,
                                   text::Rgb24 background) {
  DirectCell& cell = direct_cells_.emplace_back();
  cell.row = row;
  cell.column = column;
  std::size_t count = 0;
  while (count < kCellCharacters && characters[count] != L'\0') {
    cell.characters[count] = characters[count];
    ++count;
  }
  cell.characters[count] = L'\0';
  cell.foreground = foreground;
  cell.background = background;
}

void CursesScreen::SendDirectCells() {
  if (direct_cells_.empty()) return;
  // By row, then column, as they are mostly put; of a cell put twice the
  // last.
  const auto before = [](const DirectCell& a, const DirectCell& b) {
    return a.row != b.row ? a.row < b.row : a.column < b.column;
  };
  if (!std::is_sorted(direct_cells_.begin(), direct_cells_.end(), before)) {
    std::stable_sort(direct_cells_.begin(), direct_cells_.end(), before);
  }
  std::string out;
  out.reserve(direct_cells_.size() * 24);
  int row = -1;
  int column = -1;
  std::optional<text::Rgb24> foreground;
  std::optional<text::Rgb24> background;
  for (std::size_t i = 0; i < direct_cells_.size(); ++i) {
    const DirectCell& cell = direct_cells_[i];
    if (i + 1 < direct_cells_.size() && direct_cells_[i + 1].row == cell.row &&
        direct_cells_[i + 1].column == cell.column) {
      continue;
    }
    if (cell.row != row || cell.column != column) {
      out += Parameterised("cup", cell.row, cell.column);
      row = cell.row;
      column = cell.column;
    }
    // Only the colours that change are sent, in one SGR.
    const bool new_foreground = foreground != cell.foreground;
    const bool new_background = background != cell.background;
    if (new_foreground || new_background) {
      out += "\x1B[";
      if (new_foreground) AppendDirectColour(out, 38, cell.foreground);
      if (new_foreground && new_background) out += ';';
      if (new_background) AppendDirectColour(out, 48, cell.background);
      out += 'm';
      foreground = cell.foreground;
      background = cell.background;
    }
    for (const wchar_t* character = cell.characters; *character != L'\0';
         ++character) {
      text::AppendUtf8(out, static_cast<char32_t>(*character));
    }
    ++column;
  }
  direct_cells_.clear();
  // ncurses ends each update in its normal attributes and colours with the
  // cursor where it put it, and takes the terminal to be so: left so again.
  out += Plain("sgr0");
  out += Plain("op");
  short pair_foreground = -1;
  short pair_background = -1;
  if (has_colors() &&
      pair_content(0, &pair_foreground, &pair_background) == OK) {
    if (pair_foreground >= 0) out += Parameterised("setaf", pair_foreground);
    if (pair_background >= 0) out += Parameterised("setab", pair_background);
  }
  int cursor_row = 0;
  int cursor_column = 0;
  getyx(curscr, cursor_row, cursor_column);
  out += Parameterised("cup", cursor_row, cursor_column);
  WriteAll(out);
}

void CursesScreen::Erase() {
  // Whatever was to be sent beside ncurses's cells is erased with them.
  direct_cells_.clear();
  attrset(A_NORMAL);
  erase();
}

void CursesScreen::MoveCursor(int row, int column) { move(row, column); }

void CursesScreen::ShowCursor(bool visible) { curs_set(visible ? 1 : 0); }

void CursesScreen::Update() {
  // With cells to send beside ncurses its update runs to the end; it
  // otherwise breaks off when a key is waiting, with the cursor left where
  // the cells sent after it would not put it back.
  const bool direct = !direct_cells_.empty();
  if (direct) typeahead(-1);
  wnoutrefresh(stdscr);
  doupdate();
  if (!direct) return;
  typeahead(STDIN_FILENO);
  SendDirectCells();
}

void CursesScreen::Beep() { beep(); }

}  // namespace morvane::platform
