// The real terminal backend, end to end: the probe program draws a known
// screen through the console and shows the code of each key it reads; the
// pseudo-terminal harness reads its output with libvterm.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/session_checks.hpp"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace morvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct ProbeSetup {
  int columns = 80;
  int rows = 25;
  std::string mode;  // "", "terminate" or "segv"
  std::vector<std::pair<std::string, std::optional<std::string>>> env;

  ProbeSetup& Size(int c, int r) {
    columns = c;
    rows = r;
    return *this;
  }
  ProbeSetup& Mode(std::string m) {
    mode = std::move(m);
    return *this;
  }
  ProbeSetup& Env(std::string name, std::string value) {
    env.emplace_back(std::move(name), std::move(value));
    return *this;
  }
};

PtyOptions ProbeOptions(const ProbeSetup& setup) {
  PtyOptions options;
  options.argv = {MORVANE_CONSOLE_PROBE};
  if (!setup.mode.empty()) options.argv.push_back(setup.mode);
  options.columns = setup.columns;
  options.rows = setup.rows;
  options.env = setup.env;
  return options;
}

// The probe's screen is complete once its key row is there.
void ExpectProbeScreen(PtySession& session) {
  ASSERT_TRUE(session.WaitForText("KEY ----")) << session.ScreenText();
  ASSERT_TRUE(session.WaitQuiet());
}

std::string KeyText(unsigned code, int count) {
  char text[32];
  std::snprintf(text, sizeof text, "KEY %04X #%d", code, count);
  return text;
}

TEST(TerminalScreen, ShowsTheVirtualScreensCharacters) {
  PtySession session(ProbeOptions(ProbeSetup()));
  ExpectProbeScreen(session);
  EXPECT_TRUE(session.AltScreenActive());
  EXPECT_FALSE(session.CursorVisible());
  EXPECT_EQ(
      session.RowText(1), "╔" + [] {
        std::string line;
        for (int i = 0; i < 78; ++i) line += "═";
        return line;
      }() + "╗");
  EXPECT_THAT(session.RowText(2), StartsWith("║ PROBE "));
  EXPECT_THAT(session.RowText(2), ::testing::EndsWith(" ║"));
  // Control characters arrive as their glyphs, never as controls.
  EXPECT_THAT(session.RowText(9), StartsWith("☺☻♥♫►◄←⌂|"));
  // A wide character takes two cells; a combining accent stays on its base.
  EXPECT_THAT(session.RowText(11), StartsWith("漢字|e\u0301|"));
  EXPECT_EQ(session.CellAt(1, 11).width, 2);
  EXPECT_THAT(session.RowText(25), StartsWith("ROW 25 LAST"));
}

// PC colour numbers as ANSI palette indexes: bits 0 and 2 swapped, 8-15
// the bright colours.
constexpr int kAnsiForPc[16] = {0, 4,  2,  6,  1, 5,  3,  7,
                                8, 12, 10, 14, 9, 13, 11, 15};

// The PC colours as the terminal's own sixteen on a description of 16
// colours, and on one of 256 as the PC's own, the nearest of the fixed
// part of the palette (the terminal's theme may make its sixteen
// anything).
TEST(TerminalScreen, MapsPcColoursToTheTerminalsPalette) {
  const struct {
    const char* term;
    const int* shown;
  } kTerms[] = {{"xterm-16color", kAnsiForPc},
                {"xterm-256color", kPcColourIn256}};
  for (const auto& term : kTerms) {
    SCOPED_TRACE(term.term);
    const auto shown = [&](int pc) { return term.shown[pc]; };
    ProbeSetup setup = ProbeSetup();
    setup.env.emplace_back("TERM", term.term);
    PtySession session(ProbeOptions(setup));
    ExpectProbeScreen(session);
    for (int colour = 0; colour < 16; ++colour) {
      SCOPED_TRACE(::testing::Message() << "foreground " << colour);
      const PtyCell cell = session.CellAt(1 + colour, 7);
      EXPECT_EQ(cell.foreground, shown(colour));
      EXPECT_EQ(cell.background, shown(0));
      EXPECT_FALSE(cell.bold);
    }
    for (int colour = 0; colour < 8; ++colour) {
      SCOPED_TRACE(::testing::Message() << "background " << colour);
      const PtyCell cell = session.CellAt(1 + colour, 8);
      EXPECT_EQ(cell.foreground, shown(15));
      EXPECT_EQ(cell.background, shown(colour));
    }
    // In PC colours.
    const struct {
      int column, row, foreground, background;
      const char* what;
    } kCells[] = {
        {1, 1, 11, 1, "frame 0x1B"},
        {3, 3, 1, 3, "bar 0x31"},
        {3, 4, 14, 1, "marked 0x1E"},
        {3, 5, 14, 3, "marked bar 0x3E"},
        {3, 6, 15, 7, "box 0x7F"},
        {7, 6, 0, 3, "selected button 0x30"},
        {12, 6, 0, 7, "other button 0x70"},
        {1, 24, 7, 0, "ordinary 0x07"},
    };
    for (const auto& c : kCells) {
      SCOPED_TRACE(c.what);
      const PtyCell cell = session.CellAt(c.column, c.row);
      EXPECT_EQ(cell.foreground, shown(c.foreground));
      EXPECT_EQ(cell.background, shown(c.background));
      EXPECT_FALSE(cell.reverse);
    }
    EXPECT_TRUE(session.CellAt(1, 10).blink);
    EXPECT_FALSE(session.CellAt(1, 24).blink);
  }
}

TEST(TerminalScreen, EightColourTerminalsShowBrightColoursAsBold) {
  PtySession session(ProbeOptions(ProbeSetup().Env("TERM", "xterm")));
  ExpectProbeScreen(session);
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE(::testing::Message() << "foreground " << colour);
    const PtyCell cell = session.CellAt(1 + colour, 7);
    EXPECT_EQ(cell.foreground, kAnsiForPc[colour & 7]);
    EXPECT_EQ(cell.bold, colour >= 8);
  }
  const PtyCell frame = session.CellAt(1, 1);
  EXPECT_EQ(frame.foreground, 6);
  EXPECT_EQ(frame.background, 4);
  EXPECT_TRUE(frame.bold);
}

// Without colours the bar and the selected button (cyan backgrounds) are
// reverse video, marked rows (yellow) bold; the rest is plain.
TEST(TerminalScreen, WithoutColoursBarsAreReverseAndMarksBold) {
  const ProbeSetup kSetups[] = {
      ProbeSetup().Env("NO_COLOR", "1"),
      ProbeSetup().Env("TERM", "vt100"),
  };
  const struct {
    int column, row;
    bool reverse, bold;
    const char* what;
  } kCells[] = {
      {1, 1, false, false, "frame"},
      {3, 3, true, false, "bar"},
      {3, 4, false, true, "marked row"},
      {3, 5, true, true, "marked bar"},
      {3, 6, false, false, "box"},
      {7, 6, true, false, "selected button"},
      {12, 6, false, false, "other button"},
      {1, 24, false, false, "ordinary"},
  };
  for (const ProbeSetup& setup : kSetups) {
    SCOPED_TRACE(setup.env.front().first + "=" + *setup.env.front().second);
    PtySession session(ProbeOptions(setup));
    ExpectProbeScreen(session);
    for (const auto& c : kCells) {
      SCOPED_TRACE(c.what);
      const PtyCell cell = session.CellAt(c.column, c.row);
      EXPECT_EQ(cell.reverse, c.reverse);
      EXPECT_EQ(cell.bold, c.bold);
      EXPECT_EQ(cell.foreground, -1);
      EXPECT_EQ(cell.background, -1);
    }
  }
}

TEST(TerminalScreen, NonUtf8LocaleUsesLineDrawingAndAscii) {
  PtySession session(
      ProbeOptions(ProbeSetup().Env("LANG", "C").Env("LC_ALL", "C")));
  ExpectProbeScreen(session);
  // The terminal's line-drawing set has single lines only.
  const std::string top = session.RowText(1);
  EXPECT_THAT(top, StartsWith("┌──"));
  EXPECT_THAT(top, ::testing::EndsWith("─┐"));
  EXPECT_THAT(session.RowText(2), StartsWith("│ PROBE"));
  const std::string glyphs = session.RowText(9);
  const std::string wide = session.RowText(11);
  for (const std::string& row : {glyphs, wide}) {
    for (unsigned char c : row) EXPECT_LT(c, 0x80) << row;
  }
  EXPECT_THAT(glyphs, HasSubstr("><"));  // ► and ◄
  EXPECT_THAT(wide, StartsWith("????|e|"));
}

// Only the character set is taken from the locale: a category the system
// lacks (here the time and messages ones) must not cost the UTF-8 screen.
TEST(TerminalScreen, OnlyTheLocalesCharacterSetCounts) {
  ProbeSetup setup = ProbeSetup()
                         .Env("LANG", "C.UTF-8")
                         .Env("LC_TIME", "xx_NOWHERE.UTF-8")
                         .Env("LC_MESSAGES", "xx_NOWHERE.UTF-8");
  setup.env.emplace_back("LC_ALL", std::nullopt);
  PtySession session(ProbeOptions(setup));
  ExpectProbeScreen(session);
  EXPECT_THAT(session.RowText(1), StartsWith("╔══"));
  EXPECT_THAT(session.RowText(9), StartsWith("☺☻♥♫►◄←⌂|"));
}

struct KeyCase {
  const char* sequence;
  unsigned code;
  const char* name;
};

// Both keypad modes, the VT220 and rxvt forms, and the keypad's own keys.
constexpr KeyCase kKeyCases[] = {
    {"\x1B[A", 0x4800, "Up"},
    {"\x1BOA", 0x4800, "Up (application)"},
    {"\x1B[B", 0x5000, "Down"},
    {"\x1BOB", 0x5000, "Down (application)"},
    {"\x1B[D", 0x4B00, "Left"},
    {"\x1BOD", 0x4B00, "Left (application)"},
    {"\x1B[C", 0x4D00, "Right"},
    {"\x1BOC", 0x4D00, "Right (application)"},
    {"\x1B[H", 0x4700, "Home"},
    {"\x1BOH", 0x4700, "Home (application)"},
    {"\x1B[1~", 0x4700, "Home (VT220)"},
    {"\x1B[7~", 0x4700, "Home (rxvt)"},
    {"\x1B[F", 0x4F00, "End"},
    {"\x1BOF", 0x4F00, "End (application)"},
    {"\x1B[4~", 0x4F00, "End (VT220)"},
    {"\x1B[8~", 0x4F00, "End (rxvt)"},
    {"\x1B[5~", 0x4900, "PgUp"},
    {"\x1B[6~", 0x5100, "PgDn"},
    {"\x1B[2~", 0x5200, "Insert"},
    {"\x1B[3~", 0x5300, "Delete"},
    {"\x1BOP", 0x3B00, "F1"},
    {"\x1B[15~", 0x3F00, "F5"},
    {"\x1B[21~", 0x4400, "F10"},
    {"\x1B[23~", 0x8500, "F11"},
    {"\x1B[24~", 0x8600, "F12"},
    {"\x1BOM", 0x000D, "keypad Enter"},
    {"\r", 0x000D, "Enter"},
    {"\x1BOk", 0x002B, "keypad +"},
    {"\x1BOm", 0x002D, "keypad -"},
    {"\x1BOj", 0x002A, "keypad *"},
    {"\x1BOw", 0x4700, "keypad 7 (application)"},
    {"\x1BOx", 0x4800, "keypad 8 (application)"},
    {"\x1BOs", 0x5100, "keypad 3 (application)"},
    {"\x1BOp", 0x5200, "keypad 0 (application)"},
    {"+", 0x002B, "+"},
    {" ", 0x0020, "Space"},
    {"\x1B", 0x001B, "Esc alone"},
    {"\x1Bx", 0x2D00, "Alt+X"},
    {"\x1BX", 0x2D00, "Alt+Shift+X"},
    {"\x1B"
     "a",
     0x1E00, "Alt+A"},
    {"\x1B"
     "z",
     0x2C00, "Alt+Z"},
    {"a", 0x0061, "a"},
    {"\xC3\xA9", 0x00E9, "e acute"},
};

// The count of keys read that the key row shows, 0 before the first.
int CountShown(const PtySession& session) {
  const std::string row = session.RowText(22);
  const std::size_t hash = row.find('#');
  return hash == std::string::npos ? 0 : std::atoi(row.c_str() + hash + 1);
}

void ExpectKeysDecoded(const ProbeSetup& setup) {
  PtySession session(ProbeOptions(setup));
  ExpectProbeScreen(session);
  int count = 0;
  for (const KeyCase& key : kKeyCases) {
    SCOPED_TRACE(key.name);
    session.Send(key.sequence);
    const std::string expected = KeyText(key.code, ++count);
    EXPECT_TRUE(session.WaitForText(expected))
        << "expected " << expected << ", row 22: " << session.RowText(22);
  }
  // A character beyond code 255 is not a key: the next key's count shows
  // that nothing was read for it.
  session.Send("\xE2\x82\xAC");  // U+20AC
  session.Send("b");
  EXPECT_TRUE(session.WaitForText(KeyText('b', ++count)))
      << session.RowText(22);
  session.Send("q");
  const auto exit = session.WaitExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Status(), 0);
}

TEST(TerminalKeys, DecodesRealKeySequences) {
  for (const char* term :
       {"xterm-256color", "xterm", "tmux-256color", "screen", "linux"}) {
    SCOPED_TRACE(term);
    ExpectKeysDecoded(ProbeSetup().Env("TERM", term));
  }
}

// Sequences a terminal may send that its description does not list: each is
// read whole and gives no key at all, never an Esc and characters.
constexpr const char* kUnlistedSequences[] = {
    "\x1B[1;5B",        // Ctrl+Down
    "\x1B[1;5A",        // Ctrl+Up
    "\x1B[1;2C",        // Shift+Right
    "\x1B[1;3D",        // Alt+Left
    "\x1B[1;5H",        // Ctrl+Home
    "\x1B[1;2F",        // Shift+End
    "\x1B[5;5~",        // Ctrl+PgUp
    "\x1B[6;2~",        // Shift+PgDn
    "\x1B[3;5~",        // Ctrl+Delete
    "\x1B[1;5P",        // Ctrl+F1
    "\x1B[15;2~",       // Shift+F5
    "\x1B[200~",        // the start of a bracketed paste
    "\x1B[I",           // focus in
    "\x1B[?64;1;2c",    // a device attributes answer
    "\x1B[27;5;9~",     // Ctrl+Tab in the modifyOtherKeys form
    "\x1B[1;1;1;1;1Z",  // many parameters
    "\x1B[ q",          // an intermediate byte
    "\x1BOZ",           // an SS3 key nobody knows
    "\x1BO5B",          // ... and a modified one in the SS3 form of old xterms
};

TEST(TerminalKeys, UnlistedSequencesAreIgnoredWhole) {
  for (const char* term :
       {"screen", "linux", "xterm-256color", "xterm", "tmux-256color"}) {
    SCOPED_TRACE(term);
    PtySession session(ProbeOptions(ProbeSetup().Env("TERM", term)));
    ExpectProbeScreen(session);
    int count = 0;
    for (const char* sequence : kUnlistedSequences) {
      SCOPED_TRACE(::testing::PrintToString(std::string(sequence)));
      session.Send(sequence);
      session.Send("b");
      EXPECT_TRUE(session.WaitForText(KeyText('b', ++count)))
          << session.RowText(22);
      count = std::max(count, CountShown(session));
    }
    // Esc alone and Alt+O still arrive as keys; "ESC [" with nothing after
    // it within the key delay is Alt+[, which has no code (it was taken for
    // Esc and "[", and so opened the quit question).
    session.Send("\x1B");
    EXPECT_TRUE(session.WaitForText(KeyText(0x1B, ++count)));
    session.Send("\x1BO");
    EXPECT_TRUE(session.WaitForText(KeyText(0x1800, ++count)));
    session.Send("\x1B[");
    ASSERT_TRUE(session.WaitQuiet());
    session.Send("b");
    EXPECT_TRUE(session.WaitForText(KeyText('b', ++count)))
        << session.RowText(22);
  }
}

TEST(TerminalKeys, ArrowKeysSentQuicklyInARowAreNotSplit) {
  // Terminals send a held key's sequences back to back; none may come apart
  // into Esc and letters.
  PtySession session(ProbeOptions(ProbeSetup()));
  ExpectProbeScreen(session);
  session.Send("\x1B[A\x1B[B\x1BOA\x1B[6~\x1B[A");
  EXPECT_TRUE(session.WaitForText(KeyText(0x4800, 5))) << session.RowText(22);
}

struct WayOut {
  const char* name;
  std::string mode;
  std::string keys;   // sent after the screen is drawn
  int signal_number;  // sent after the keys, or 0
  int status;         // expected exit status, or -1 for "killed by a signal"
};

TEST(TerminalRestore, EveryWayOutRestoresTheTerminal) {
  const WayOut kWaysOut[] = {
      {"q", "", "q", 0, 0},
      {"SIGTERM", "", "", SIGTERM, 143},
      {"SIGINT", "", "", SIGINT, 130},
      {"SIGHUP", "", "", SIGHUP, 129},
      {"Ctrl+C", "", "\x03", 0, 130},
      {"std::terminate", "terminate", "a", 0, -1},
      {"SIGSEGV", "segv", "a", 0, -1},
  };
  for (const WayOut& way : kWaysOut) {
    SCOPED_TRACE(way.name);
    PtySession session(ProbeOptions(ProbeSetup().Mode(way.mode)));
    ExpectProbeScreen(session);
    ASSERT_TRUE(session.AltScreenActive());
    session.Send(way.keys);
    if (way.signal_number != 0) session.Signal(way.signal_number);
    const auto exit = session.WaitExit();
    ASSERT_TRUE(exit) << "the probe did not end";
    if (way.status >= 0) {
      EXPECT_TRUE(exit->exited);
      EXPECT_EQ(exit->Status(), way.status);
    } else {
      EXPECT_FALSE(exit->exited) << "exit code " << exit->exit_code;
    }
    ExpectRestored(session);
  }
}

TEST(TerminalRestore, CtrlZSuspendsWithTheTerminalRestoredAndResumes) {
  PtySession session(ProbeOptions(ProbeSetup()));
  ExpectProbeScreen(session);
  session.Send("a");
  ASSERT_TRUE(session.WaitForText(KeyText('a', 1)));
  const std::string screen_before = session.ScreenText();

  session.Send("\x1A");  // Ctrl+Z
  ASSERT_NO_FATAL_FAILURE(ExpectStopAndResume(session, screen_before));
  EXPECT_FALSE(session.CursorVisible());
  session.Send("\x1B[B");
  EXPECT_TRUE(session.WaitForText(KeyText(0x5000, 2)));
  session.Send("q");
  const auto exit = session.WaitExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Status(), 0);
  ExpectRestored(session);
}

TEST(TerminalSize, TooSmallShowsANoticeUntilResized) {
  PtySession session(ProbeOptions(ProbeSetup().Size(70, 20)));
  ASSERT_TRUE(session.WaitForText(
      "Morvane needs a terminal of at least 80 x 24; this one is 70 x 20."))
      << session.ScreenText();
  EXPECT_THAT(session.ScreenText(), ::testing::Not(HasSubstr("PROBE")));

  session.Resize(80, 25);
  ASSERT_TRUE(session.WaitForText("ROW 25 LAST")) << session.ScreenText();
  ASSERT_TRUE(session.WaitQuiet());
  EXPECT_THAT(session.RowText(1), StartsWith("╔═"));
  EXPECT_THAT(session.RowText(22), StartsWith("KEY ----"));

  session.Resize(79, 30);
  EXPECT_TRUE(session.WaitForText("this one is 79 x 30."))
      << session.ScreenText();
  session.Resize(80, 24);
  ASSERT_TRUE(session.WaitForText("ROW 24")) << session.ScreenText();
  EXPECT_THAT(session.RowText(1), StartsWith("╔═"));
  // Keys still work after all that.
  session.Send("\x1B[A");
  EXPECT_TRUE(session.WaitForText(KeyText(0x4800, 1)));
}

// The user cannot see what a key would act on while the notice is shown:
// keys are read and dropped, signals still act, and after the resize the
// screen is the one the user left.
TEST(TerminalSize, KeysWhileTheNoticeIsShownAreIgnored) {
  PtySession session(ProbeOptions(ProbeSetup().Size(70, 25)));
  ASSERT_TRUE(session.WaitForText("this one is 70 x 25."))
      << session.ScreenText();
  session.Send("a");
  session.Send("\x1B[B");
  session.Send("\r");
  ASSERT_TRUE(session.WaitQuiet());
  session.Resize(80, 25);
  ASSERT_TRUE(session.WaitForText("ROW 25 LAST")) << session.ScreenText();
  ASSERT_TRUE(session.WaitQuiet());
  EXPECT_THAT(session.RowText(22), StartsWith("KEY ----"));
  session.Send("b");
  EXPECT_TRUE(session.WaitForText(KeyText('b', 1))) << session.RowText(22);

  session.Resize(60, 25);
  ASSERT_TRUE(session.WaitForText("60 x 25.")) << session.ScreenText();
  session.Send("\x03");  // Ctrl+C
  const auto exit = session.WaitExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Status(), 130);
  ExpectRestored(session);
}

// However narrow the terminal, the notice is one line that is not cut.
TEST(TerminalSize, TheNoticeFitsOnOneLine) {
  const struct {
    int columns, rows;
  } kSizes[] = {{20, 10}, {21, 10}, {24, 10}, {25, 10}, {30, 10}, {31, 100},
                {40, 10}, {45, 10}, {65, 10}, {66, 10}, {79, 10}, {80, 10}};
  for (const auto& size : kSizes) {
    SCOPED_TRACE(::testing::Message() << size.columns << " x " << size.rows);
    PtySession session(
        ProbeOptions(ProbeSetup().Size(size.columns, size.rows)));
    ASSERT_TRUE(session.WaitForText("80 x ")) << session.ScreenText();
    ASSERT_TRUE(session.WaitQuiet());
    std::string notice = session.RowText(1);
    notice.erase(notice.find_last_not_of(' ') + 1);
    EXPECT_THAT(notice, ::testing::EndsWith(".")) << notice;
    for (int row = 2; row <= size.rows; ++row) {
      EXPECT_EQ(session.RowText(row), std::string(size.columns, ' ')) << row;
    }
  }
}

TEST(TerminalSize, LayoutFollowsTheStartingSize) {
  const struct {
    int rows;
    int last_row;
    const char* last_text;
  } kCases[] = {
      // 80 x 24 shows the 25-row layout without its last row.
      {24, 24, "ROW 24"},      {25, 25, "ROW 25 LAST"}, {49, 25, "ROW 25 LAST"},
      {50, 50, "ROW 50 LAST"}, {60, 50, "ROW 50 LAST"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "80 x " << c.rows);
    PtySession session(ProbeOptions(ProbeSetup().Size(80, c.rows)));
    ExpectProbeScreen(session);
    EXPECT_THAT(session.RowText(1), StartsWith("╔═"));
    EXPECT_THAT(session.RowText(c.last_row), StartsWith(c.last_text));
    for (int row = c.last_row + 1; row <= c.rows; ++row) {
      EXPECT_EQ(session.RowText(row), std::string(80, ' ')) << row;
    }
  }
}

// A row written over another where a narrow character takes half of a wide
// one: on the virtual screen the other half becomes a blank, and the
// terminal must show exactly that, cell by cell, whatever draws the cells
// (one by one, or a run of ASCII in one call).
// Probes a row written with `old_row`, then `new_row` over it; it must show
// `shown` at its start and blanks after it.
void ExpectOverdrawnRow(const std::string& old_row, const std::string& new_row,
                        const std::string& shown) {
  PtyOptions options = ProbeOptions(ProbeSetup());
  options.argv.insert(options.argv.end(), {"overdraw", old_row, new_row});
  PtySession session(options);
  ExpectProbeScreen(session);
  ASSERT_THAT(session.RowText(12), StartsWith(old_row));
  std::vector<std::string> rows_before;
  for (int row = 1; row <= 25; ++row)
    rows_before.push_back(session.RowText(row));
  session.Send("x");
  ASSERT_TRUE(session.WaitFor([&] {
    return session.RowText(12).starts_with(shown);
  })) << session.RowText(12);
  ASSERT_TRUE(session.WaitQuiet());
  std::string expected = shown;
  int width = 0;
  for (std::size_t i = 0; i < expected.size();) {
    const unsigned char lead = static_cast<unsigned char>(expected[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    width += expected.compare(i, length, "漢") == 0 ||
                     expected.compare(i, length, "字") == 0
                 ? 2
                 : 1;
    i += length;
  }
  expected += std::string(static_cast<std::size_t>(80 - width), ' ');
  EXPECT_EQ(session.RowText(12), expected);
  // Every cell of the row, with its width and colours.
  for (int column = 1; column <= 80; ++column) {
    const PtyCell cell = session.CellAt(column, 12);
    if (cell.width == 0) continue;  // the second half of a wide one
    EXPECT_EQ(cell.foreground, kPcColourIn256[7]) << column;
    EXPECT_EQ(cell.background, kPcColourIn256[0]) << column;
  }
  // Nothing else moved.
  for (int row = 1; row <= 25; ++row) {
    if (row == 12) continue;
    EXPECT_EQ(session.RowText(row), rows_before[row - 1]) << row;
  }
}

TEST(TerminalOutput, NarrowCharactersOverWideOnesShowAsWritten) {
  const struct {
    const char* old_row;
    const char* new_row;
    const char* shown;  // the row's start afterwards
  } kCases[] = {
      {"漢字xy", "é", "é 字xy"},   // accented letter, blank ASCII after
      {"漢字xy", "aé", "aé字xy"},  // ASCII, then accented letter on the tail
      {"漢字xy", "ab", "ab字xy"},  // an ASCII run over a whole wide one
      {"漢字xy", "a", "a 字xy"},   // ASCII over the first half alone
      {"x漢字y", "éa", "éa 字y"},  // ASCII over the first half, after é
      {"漢字", " é", " é字"},      // a blank, then é on the tail
      {"漢漢漢", "aéaéaé", "aéaéaé"},  // every half, both kinds
      {"a漢b", "漢", "漢 b"},          // a wide one shifted left over another
      {"漢字", "a漢", "a漢 "},         // ... and right
      {"漢字", "→é", "→é字"},          // two narrow non-ASCII characters
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.old_row) + " then " + c.new_row);
    ExpectOverdrawnRow(c.old_row, c.new_row, c.shown);
  }
}

TEST(TerminalOutput, OnlyChangedCellsAreSent) {
  PtySession session(ProbeOptions(ProbeSetup()));
  ExpectProbeScreen(session);
  const std::size_t start = session.BytesReceived();
  // "r" draws the whole screen again, identical: nothing is due.
  session.Send("r");
  session.Send("a");
  ASSERT_TRUE(session.WaitForText(KeyText('a', 2)));
  ASSERT_TRUE(session.WaitQuiet());
  const std::size_t after_redraw = session.BytesReceived();
  // "a" again changes one digit of the count.
  session.Send("a");
  ASSERT_TRUE(session.WaitForText(KeyText('a', 3)));
  ASSERT_TRUE(session.WaitQuiet());
  const std::size_t one_digit = session.BytesReceived() - after_redraw;
  EXPECT_LE(after_redraw - start, 64u)
      << session.Output().substr(start, after_redraw - start);
  EXPECT_LE(one_digit, 48u) << session.Output().substr(after_redraw);
}

}  // namespace
}  // namespace morvane::testing
