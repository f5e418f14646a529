#include "platform/curses_screen.hpp"

#include <cstdio>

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
  return attributes;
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
  return COLORS;
}

void CursesScreen::LeaveScreen() { endwin(); }

void CursesScreen::RestoreProgramModes() { reset_prog_mode(); }

void CursesScreen::Resize(int rows, int width) { resize_term(rows, width); }

void CursesScreen::RepaintAll() { clearok(curscr, TRUE); }

int CursesScreen::Rows() const { return LINES; }

int CursesScreen::Columns() const { return COLS; }

int CursesScreen::ColourPairs() const { return COLOR_PAIRS; }

void CursesScreen::DefinePair(short pair, short foreground, short background) {
  init_pair(pair, foreground, background);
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

void CursesScreen::Erase() {
  attrset(A_NORMAL);
  erase();
}

void CursesScreen::MoveCursor(int row, int column) { move(row, column); }

void CursesScreen::ShowCursor(bool visible) { curs_set(visible ? 1 : 0); }

void CursesScreen::Update() {
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesScreen::Beep() { beep(); }

}  // namespace morvane::platform
