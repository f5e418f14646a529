// The real program on the terminal types it meets, end to end: the types it
// must refuse, keys that no description lists, a terminal too small for the
// screen, wide characters overdrawn, and the farewell on the normal screen.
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
using ::testing::Not;

// A type the program cannot draw on is refused before anything is drawn or
// converted: one line, status 2, the terminal as it was.
TEST(TerminalTypes, TypesWithoutCursorAddressingAreRefused) {
  const struct {
    const char* term;
    const char* line;
  } kCases[] = {
      {"dumb", "morvane: cannot use the terminal type \"dumb\""},
      {"no-such-terminal-type",
       "morvane: cannot use the terminal type \"no-such-terminal-type\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.term);
    TempDir dir;
    dir.Write("PIC.BMP", MakeSampleBitmap(1));
    PtyOptions options = ProgramIn(dir.path());
    options.env.emplace_back("TERM", c.term);
    PtySession session(options);
    const auto exit = session.WaitExit();
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->exited);
    EXPECT_EQ(exit->Status(), 2);
    EXPECT_THAT(session.RowText(1), ::testing::StartsWith(c.line));
    EXPECT_THAT(session.ScreenText(), Not(HasSubstr("Select file")));
    ExpectRestored(session);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"PIC.BMP"});
  }
}

// Modified cursor keys and other sequences a terminal description does not
// list do nothing in the list; above all, none opens the quit question.
TEST(TerminalTypes, UnlistedKeysNeverActAsEsc) {
  const char* const kSequences[] = {
      "\x1B[1;5B",  "\x1B[1;2C", "\x1B[1;5D", "\x1B[1;2A",
      "\x1B[1;5H",  "\x1B[1;5F", "\x1B[6;5~", "\x1B[5;2~",
      "\x1B[15;2~", "\x1B[1;5P", "\x1B[200~", "\x1BOZ",
  };
  for (const char* term : {"screen", "linux", "xterm-256color"}) {
    SCOPED_TRACE(term);
    TempDir dir;
    dir.Write("A.BMP", MakeSampleBitmap(1));
    dir.Write("B.BMP", MakeSampleBitmap(2));
    PtyOptions options = ProgramIn(dir.path());
    options.env.emplace_back("TERM", term);
    PtySession session(options);
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    const std::string list = session.ScreenText();
    for (const char* sequence : kSequences) {
      SCOPED_TRACE(::testing::PrintToString(std::string(sequence)));
      session.Send(sequence);
      ASSERT_TRUE(session.WaitQuiet());
      EXPECT_EQ(session.ScreenText(), list);
    }
    QuitNormally(session);
  }
}

// Alt+[ (ESC and "[" and then nothing within the key delay) opened the quit
// question, and answered No in it, under every terminal type: it is a key
// with no code, ignored in both.
TEST(TerminalTypes, AltBracketIsNoEsc) {
  for (const char* term : {"xterm-256color", "xterm", "screen", "tmux-256color",
                           "linux", "vt100"}) {
    SCOPED_TRACE(term);
    TempDir dir;
    dir.Write("A.BMP", MakeSampleBitmap(1));
    PtyOptions options = ProgramIn(dir.path());
    options.env.emplace_back("TERM", term);
    PtySession session(options);
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    const std::string list = session.ScreenText();
    session.Send("\x1B[");
    ASSERT_TRUE(session.WaitQuiet());
    EXPECT_EQ(session.ScreenText(), list);
    // In the quit question it leaves Yes selected; Enter then quits.
    session.Send("\x1B");
    ASSERT_TRUE(Shows(session, "Do you want to quit this program ?"));
    session.Send("\x1B[D");  // Left
    ASSERT_TRUE(session.WaitQuiet());
    session.Send("\x1B[");
    ASSERT_TRUE(session.WaitQuiet());
    EXPECT_THAT(session.ScreenText(),
                HasSubstr("Do you want to quit this program ?"));
    session.Send(kKeyEnter);
    const auto exit = session.WaitExit();
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->Status(), 0);
  }
}

// At 70 columns the user sees only the notice: End and Enter must not
// convert a file nobody can see, and the resize shows the list as it was.
TEST(TerminalTypes, KeysDoNothingWhileTheTerminalIsTooSmall) {
  TempDir dir;
  dir.Write("A.BMP", MakeSampleBitmap(1));
  dir.Write("B.BMP", MakeSampleBitmap(2));
  PtySession session(ProgramIn(dir.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  const std::string list = session.ScreenText();
  session.Resize(70, 25);
  ASSERT_TRUE(Shows(session, "this one is 70 x 25."));
  session.Send(std::string(kKeyEnd) + kKeyInsert + kKeyEnter);
  ASSERT_TRUE(session.WaitQuiet());
  session.Resize(80, 25);
  ASSERT_TRUE(session.WaitFor([&] { return session.ScreenText() == list; }))
      << session.ScreenText();
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"A.BMP", "B.BMP"}));
  QuitNormally(session);
}

// Cells in the terminal's default colours, as "column,row" of the first and
// their number; none is what a colour terminal must show.
std::string CellsInDefaultColours(const PtySession& session) {
  int count = 0;
  std::string first;
  for (int row = 1; row <= session.Rows(); ++row) {
    for (int column = 1; column <= session.Columns(); ++column) {
      const PtyCell cell = session.CellAt(column, row);
      if (cell.width == 0) continue;
      if (cell.foreground < 0 || cell.background < 0) {
        if (count++ == 0) {
          first = std::to_string(column) + "," + std::to_string(row);
        }
      }
    }
  }
  return count == 0 ? "" : std::to_string(count) + " from " + first;
}

// On a terminal whose own colours are dark on white, every cell of every
// screen still shows in the colours of its attribute, blank cells too: the
// list, the messages of a conversion run (several, so the message window
// scrolls), the quit question, and the screen drawn again after a resize,
// at 24, 25, 30 and 50 rows.
TEST(TerminalTypes, EveryCellShowsItsOwnColoursOnALightTerminal) {
  for (const char* term :
       {"xterm-256color", "xterm", "linux", "tmux-256color", "screen"}) {
    for (const int rows : {24, 25, 30, 50}) {
      SCOPED_TRACE(::testing::Message() << term << ", 80 x " << rows);
      TempDir dir;
      for (int i = 0; i < 7; ++i) {
        dir.Write("F" + std::to_string(i) + ".BMP", MakeSampleBitmap(i));
      }
      dir.Write(std::string(120, 'L') + ".BMP", MakeSampleBitmap(9));
      PtyOptions options = ProgramIn(dir.path(), 80, rows);
      options.env.emplace_back("TERM", term);
      options.default_foreground = std::array<unsigned char, 3>{0, 0, 0};
      options.default_background = std::array<unsigned char, 3>{255, 255, 255};
      PtySession session(options);
      ASSERT_TRUE(Shows(session, "Selected : 0"));
      EXPECT_EQ(CellsInDefaultColours(session), "") << "list";
      session.Send(std::string(kKeyDown) + kKeyDown);
      ASSERT_TRUE(session.WaitQuiet());
      EXPECT_EQ(CellsInDefaultColours(session), "") << "moved";
      session.Send("+");
      session.Send(kKeyEnter);
      ASSERT_TRUE(Shows(session, "Saving : LLLLLLLL"));
      EXPECT_EQ(CellsInDefaultColours(session), "") << "converted";
      session.Send(kKeyEsc);
      ASSERT_TRUE(Shows(session, "Do you want to quit this program ?"));
      EXPECT_EQ(CellsInDefaultColours(session), "") << "quit question";
      session.Send(kKeyEsc);
      ASSERT_TRUE(session.WaitQuiet());
      session.Resize(70, rows);
      ASSERT_TRUE(session.WaitQuiet());
      session.Resize(80, rows);
      ASSERT_TRUE(Shows(session, "Selected : 0"));
      EXPECT_EQ(CellsInDefaultColours(session), "") << "resized";
      QuitNormally(session);
    }
  }
}

// A cell's colour as "index N", "rgb R,G,B" or "default".
std::string ColourName(int index, const unsigned char (&rgb)[3]) {
  if (index == -2) {
    return "rgb " + std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) +
           "," + std::to_string(rgb[2]);
  }
  return index < 0 ? "default" : "index " + std::to_string(index);
}

// What a direct-colour description must show for one that xterm-256color
// shows by its index, the nearest of the fixed 256 to a PC colour: that PC
// colour's own 24-bit value (black and blue with green 1, which keeps them
// from being read as palette indexes).
std::string DirectFor(int index) {
  constexpr unsigned kPcRgb[16] = {0x000100, 0x0001AA, 0x00AA00, 0x00AAAA,
                                   0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                   0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int pc = 0; pc < 16; ++pc) {
    if (kPcColourIn256[pc] != index) continue;
    const unsigned rgb = kPcRgb[pc];
    return "rgb " + std::to_string(rgb >> 16) + "," +
           std::to_string(rgb >> 8 & 0xFF) + "," + std::to_string(rgb & 0xFF);
  }
  return "no PC colour at index " + std::to_string(index);
}

// Fault: on a direct-colour description (xterm-direct) ncurses takes colour
// numbers from 8 on as 24-bit values, and the list's bright colours (the
// white of its frame and text, the yellow of a marked row) came out as
// near-black blues. Every cell shows the PC colour it shows on
// xterm-256color (there the nearest of the fixed 256), in its own 24-bit
// value.
TEST(TerminalTypes, ADirectColourTerminalShowsTheListsSixteenColours) {
  TempDir dir;
  for (int i = 0; i < 3; ++i) {
    dir.Write("F" + std::to_string(i) + ".BMP", MakeSampleBitmap(i));
  }
  const auto colours_on = [&](const char* term) {
    PtyOptions options = ProgramIn(dir.path(), 80, 25);
    options.env.emplace_back("TERM", term);
    options.env.emplace_back("COLORTERM", std::nullopt);
    PtySession session(options);
    EXPECT_TRUE(Shows(session, "Selected : 0"));
    // A marked row, in yellow, and the bar on the next.
    session.Send(kKeyDown);
    session.Send(kKeyInsert);
    EXPECT_TRUE(Shows(session, "Selected : 1"));
    EXPECT_TRUE(session.WaitQuiet());
    std::vector<std::string> cells;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const PtyCell cell = session.CellAt(column, row);
        cells.push_back(ColourName(cell.foreground, cell.foreground_rgb) +
                        " on " +
                        ColourName(cell.background, cell.background_rgb));
      }
    }
    QuitNormally(session);
    return cells;
  };
  const std::vector<std::string> indexed = colours_on("xterm-256color");
  const std::vector<std::string> direct = colours_on("xterm-direct");
  ASSERT_EQ(direct.size(), indexed.size());
  int bright = 0;
  for (std::size_t i = 0; i < indexed.size(); ++i) {
    int foreground = -1;
    int background = -1;
    ASSERT_EQ(std::sscanf(indexed[i].c_str(), "index %d on index %d",
                          &foreground, &background),
              2)
        << indexed[i];
    if (std::find(kPcColourIn256 + 8, kPcColourIn256 + 16, foreground) !=
        kPcColourIn256 + 16) {
      ++bright;
    }
    EXPECT_EQ(direct[i], DirectFor(foreground) + " on " + DirectFor(background))
        << "column " << i % 80 + 1 << ", row " << i / 80 + 1;
  }
  EXPECT_GT(bright, 0) << "the list shows no bright colour";
}

// The area beside the list (column 81 and the preview's blanks) shows its
// own colours too at 160 x 50, as the list's cells do, on a terminal whose
// own are dark on white: a directory's preview, a picture's, a rejected
// file's, and after a resize.
TEST(TerminalTypes, EveryCellBesideTheListShowsItsOwnColours) {
  for (const char* term : {"xterm-256color", "xterm", "linux"}) {
    SCOPED_TRACE(term);
    TempDir dir;
    dir.Write("A.BMP", MakeSampleBitmap(1));
    dir.Write("B.BMP", "too short");
    PtyOptions options = ProgramIn(dir.path(), 160, 50);
    options.env.emplace_back("TERM", term);
    options.default_foreground = std::array<unsigned char, 3>{0, 0, 0};
    options.default_background = std::array<unsigned char, 3>{255, 255, 255};
    PtySession session(options);
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    EXPECT_EQ(CellsInDefaultColours(session), "") << "a directory";
    session.Send(kKeyDown);
    ASSERT_TRUE(Shows(session, "Windows bitmap"));
    EXPECT_EQ(CellsInDefaultColours(session), "") << "a picture";
    session.Send(kKeyDown);
    ASSERT_TRUE(session.WaitQuiet());
    EXPECT_EQ(CellsInDefaultColours(session), "") << "a rejected file";
    session.Resize(120, 50);
    ASSERT_TRUE(session.WaitQuiet());
    session.Resize(160, 50);
    ASSERT_TRUE(session.WaitQuiet());
    EXPECT_EQ(CellsInDefaultColours(session), "") << "resized";
    QuitNormally(session);
  }
}

// The quit question's box on the screen: its corners, 1-based, inclusive.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};

Box FindQuitBox(const PtySession& session) {
  Box box;
  for (int row = 2; row <= session.Rows(); ++row) {
    for (int column = 1; column <= session.Columns(); ++column) {
      const std::string text = session.CellAt(column, row).text;
      if (text == "╔" && box.top == 0) {
        box.top = row;
        box.left = column;
      } else if (text == "╗" && row == box.top) {
        box.right = column;
      } else if (text == "╚" && box.top != 0 && column == box.left) {
        box.bottom = row;
      }
    }
  }
  return box;
}

// The quit question over a list of long East Asian names: the box covers
// halves of wide characters at both edges, and every cell of it must show
// as over a list of ASCII names; the list around it stays as it was, but
// for a wide character cut by the box's edge, which becomes a blank.
TEST(TerminalTypes, TheQuitQuestionOverWideNamesIsWhole) {
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += i % 2 == 0 ? "漢" : "字";
  TempDir ascii_dir;
  TempDir wide_dir;
  for (int i = 0; i < 6; ++i) {
    // Names that put the wide characters at even and at odd columns.
    const std::string prefix = std::string(static_cast<std::size_t>(i), 'a');
    ascii_dir.Write(prefix + std::string(90, 'n') + std::to_string(i) + ".bmp",
                    MakeSampleBitmap(1));
    wide_dir.Write(prefix + wide + std::to_string(i) + ".bmp",
                   MakeSampleBitmap(1));
  }
  PtySession reference(ProgramIn(ascii_dir.path()));
  ASSERT_TRUE(Shows(reference, "Selected : 0"));
  reference.Send(kKeyEsc);
  ASSERT_TRUE(Shows(reference, "Do you want to quit this program ?"));
  const Box box = FindQuitBox(reference);
  ASSERT_NE(box.right, 0) << reference.ScreenText();
  ASSERT_NE(box.bottom, 0) << reference.ScreenText();

  PtySession session(ProgramIn(wide_dir.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  std::vector<std::vector<PtyCell>> before(26);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      before[row].push_back(session.CellAt(column, row));
    }
  }
  ASSERT_THAT(session.ScreenText(), HasSubstr("漢字漢字"));
  session.Send(kKeyEsc);
  ASSERT_TRUE(Shows(session, "Do you want to quit this program ?"));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      SCOPED_TRACE(::testing::Message()
                   << "column " << column << ", row " << row);
      const PtyCell cell = session.CellAt(column, row);
      const bool in_box = row >= box.top && row <= box.bottom &&
                          column >= box.left && column <= box.right;
      const bool beside_box =
          row >= box.top && row <= box.bottom &&
          (column == box.left - 1 || column == box.right + 1);
      if (in_box) {
        const PtyCell expected = reference.CellAt(column, row);
        EXPECT_EQ(cell.text, expected.text);
        EXPECT_EQ(cell.width, expected.width);
        EXPECT_EQ(cell.foreground, expected.foreground);
        EXPECT_EQ(cell.background, expected.background);
      } else if (beside_box) {
        // A wide character that the edge cut is a blank; one that ends
        // beside the edge stays.
        const PtyCell& old = before[row][column - 1];
        EXPECT_TRUE(cell.text == " " ||
                    (cell.text == old.text && cell.width == old.width))
            << "\"" << cell.text << "\" was \"" << old.text << "\"";
      } else {
        EXPECT_EQ(cell.text, before[row][column - 1].text);
        EXPECT_EQ(cell.width, before[row][column - 1].width);
      }
    }
  }
}

// The row of the screen that starts with `text`, or 0.
int RowStartingWith(const PtySession& session, const std::string& text) {
  for (int row = 1; row <= session.Rows(); ++row) {
    if (session.RowText(row).starts_with(text)) return row;
  }
  return 0;
}

// The list and the quit box in the colours each terminal type shows: the
// PC's own where it can show them (the nearest of the fixed 256, or RGB on
// a direct-colour description), the terminal's own sixteen on 16 colours
// and with --terminal-colours, whose bytes are those of before. The quit
// box's white title on light grey once sat on a theme's near white.
TEST(TerminalTypes, TheListAndTheQuitBoxInThePcsOwnColours) {
  const struct {
    const char* term;
    const char* colorterm;  // null: none
    bool terminal_colours;
    // The frame's light cyan on blue, the box's white on light grey.
    const char* frame;
    const char* box;
  } kCases[] = {
      {"xterm-256color", nullptr, false, "index 87 on index 19",
       "index 231 on index 248"},
      {"xterm-256color", "truecolor", false, "index 87 on index 19",
       "index 231 on index 248"},
      {"xterm-direct", nullptr, false, "rgb 85,255,255 on rgb 0,1,170",
       "rgb 255,255,255 on rgb 170,170,170"},
      {"xterm-16color", "truecolor", false, "index 14 on index 4",
       "index 15 on index 7"},
      {"xterm-256color", "truecolor", true, "index 14 on index 4",
       "index 15 on index 7"},
      {"xterm-direct", nullptr, true, "rgb 85,255,255 on index 4",
       "rgb 255,255,255 on index 7"},
  };
  TempDir dir;
  dir.Write("A.BMP", MakeSampleBitmap(1));
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << c.term << (c.colorterm ? " COLORTERM" : "")
                 << (c.terminal_colours ? " --terminal-colours" : ""));
    PtyOptions options = ProgramIn(dir.path());
    if (c.terminal_colours) options.argv.push_back("--terminal-colours");
    options.env.emplace_back("TERM", c.term);
    options.env.emplace_back("COLORTERM",
                             c.colorterm != nullptr
                                 ? std::optional<std::string>(c.colorterm)
                                 : std::nullopt);
    PtySession session(options);
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    const auto colours = [&](int column, int row) {
      const PtyCell cell = session.CellAt(column, row);
      return ColourName(cell.foreground, cell.foreground_rgb) + " on " +
             ColourName(cell.background, cell.background_rgb);
    };
    EXPECT_EQ(colours(1, 1), c.frame);
    session.Send(kKeyEsc);
    ASSERT_TRUE(Shows(session, "Do you want to quit this program ?"));
    // The title's first letter, found cell by cell.
    int row = 0;
    int column = 0;
    for (int r = 1; r <= session.Rows() && row == 0; ++r) {
      for (int x = 1; x + 6 <= 80; ++x) {
        std::string word;
        for (int i = 0; i < 7; ++i) word += session.CellAt(x + i, r).text;
        if (word == "Morvane") {
          row = r;
          column = x;
          break;
        }
      }
    }
    ASSERT_NE(row, 0) << session.ScreenText();
    EXPECT_EQ(colours(column, row), c.box) << session.ScreenText();
    session.Send(kKeyEsc);
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    QuitNormally(session);
  }
}

// The farewell as the terminal can show it: bright colours where it has
// sixteen, bold where it has eight (never a code it does not know), plain
// where it has none, and ASCII in a locale that is not UTF-8. In colours
// every cell of its lines is on the black the program cleared with, which
// a light theme's default background shows (yellow on white did not read).
TEST(TerminalTypes, TheFarewellFollowsTheTerminal) {
  const std::string kUtf8Lines[] = {
      "Program pro konverzi souborů BMP (256x192 1bit) na soubory typu SCR",
      "(ZX Spectrum monochrome 6144 bytů) napsal TOBREK v dubnu roku 2000.",
      "Navštivte stránku www.example.org/morvane.",
  };
  const std::string kAsciiLines[] = {
      "Program pro konverzi souboru BMP (256x192 1bit) na soubory typu SCR",
      "(ZX Spectrum monochrome 6144 bytu) napsal TOBREK v dubnu roku 2000.",
      "Navstivte stranku www.example.org/morvane.",
  };
  const struct {
    const char* term;
    bool utf8;
    int yellow, cyan;  // ANSI colours, -1 for the terminal's own
    bool bold;
    const char* first_code;  // what comes before the first line
  } kCases[] = {
      {"xterm-256color", true, 11, 14, false, "\x1B[93;40m"},
      {"xterm", true, 3, 6, true, "\x1B[1;33;40m"},
      {"linux", true, 3, 6, true, "\x1B[1;33;40m"},
      {"vt100", true, -1, -1, false, ""},
      {"xterm-256color", false, 11, 14, false, "\x1B[93;40m"},
      {"vt100", false, -1, -1, false, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.term << (c.utf8 ? " UTF-8" : " C"));
    TempDir dir;
    PtyOptions options = ProgramIn(dir.path());
    options.env.emplace_back("TERM", c.term);
    options.default_foreground = {{0x00, 0x00, 0x00}};
    options.default_background = {{0xFF, 0xFF, 0xFF}};
    if (!c.utf8) {
      options.env.emplace_back("LANG", "C");
      options.env.emplace_back("LC_ALL", "C");
    }
    PtySession session(options);
    ASSERT_TRUE(Shows(session, "Select file"));
    ASSERT_NO_FATAL_FAILURE(QuitNormally(session));
    const std::string* lines = c.utf8 ? kUtf8Lines : kAsciiLines;
    const int first_row = RowStartingWith(session, lines[0]);
    ASSERT_NE(first_row, 0) << session.ScreenText();
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(lines[i]);
      EXPECT_THAT(session.RowText(first_row + i),
                  ::testing::StartsWith(lines[i]));
      const PtyCell cell = session.CellAt(1, first_row + i);
      EXPECT_EQ(cell.foreground, i < 2 ? c.yellow : c.cyan);
      EXPECT_EQ(cell.bold, c.bold);
      int line_cells = 80;
      while (line_cells > 0 &&
             session.CellAt(line_cells, first_row + i).text == " ") {
        --line_cells;
      }
      for (int column = 1; column <= line_cells; ++column) {
        ASSERT_EQ(session.CellAt(column, first_row + i).background,
                  c.yellow < 0 ? -1 : 0)
            << "column " << column;
      }
    }
    // What was written for the farewell, from its first code on.
    const std::string& output = session.Output();
    const std::string first_text = lines[0].substr(0, 12);
    const std::size_t text_at = output.rfind(first_text);
    ASSERT_NE(text_at, std::string::npos);
    const std::string code = c.first_code;
    ASSERT_GE(text_at, code.size());
    EXPECT_EQ(output.substr(text_at - code.size(), code.size()), code);
    const std::string farewell = output.substr(text_at);
    if (code.empty()) {
      EXPECT_THAT(farewell, Not(HasSubstr("\x1B"))) << farewell;
    }
    if (c.bold) {
      EXPECT_THAT(farewell, Not(HasSubstr("\x1B[9")));
    }
    if (!c.utf8) {
      for (unsigned char byte : farewell) EXPECT_LT(byte, 0x80) << farewell;
    }
  }
}

}  // namespace
}  // namespace morvane::testing

namespace morvane::testing {
namespace {

// Fault: a terminal without an alternate screen (the Linux console, a VT100)
// kept the list and the quit question after the program, and the farewell
// and the fatal report were printed under them. They stand on a cleared
// screen, from its first row.
TEST(TerminalTypes, WithoutAnAlternateScreenWhatIsLeftStandsAlone) {
  for (const char* term : {"linux", "vt100", "ansi"}) {
    SCOPED_TRACE(term);
    TempDir dir;
    dir.Write("A.BMP", MakeSampleBitmap(1));
    PtyOptions options = ProgramIn(dir.path());
    options.env.emplace_back("TERM", term);
    PtySession session(options);
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    ASSERT_NO_FATAL_FAILURE(QuitNormally(session));
    EXPECT_THAT(session.RowText(1), ::testing::StartsWith("Program pro"));
    EXPECT_THAT(session.RowText(3), ::testing::StartsWith("Nav"));
    for (int row = 4; row <= 25; ++row) {
      EXPECT_EQ(session.RowText(row), std::string(80, ' ')) << row;
    }
  }

  TempDir dir;
  dir.Write("pic.bmp", MakeSampleBitmap(5));
  PtyOptions options = ProgramIn(dir.path());
  options.env.emplace_back("TERM", "linux");
  options.env.emplace_back("LD_PRELOAD", MORVANE_THROWING_FCHMOD);
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env.emplace_back("ASAN_OPTIONS", std::string(asan ? asan : "") +
                                               ":verify_asan_link_order=0");
  PtySession session(options);
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  const auto exit = session.WaitExit();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->Status(), 217);
  EXPECT_THAT(session.RowText(1),
              ::testing::StartsWith("An unhandled exception occurred at"));
  EXPECT_THAT(session.ScreenText(), Not(HasSubstr("Select file")));
}

}  // namespace
}  // namespace morvane::testing
