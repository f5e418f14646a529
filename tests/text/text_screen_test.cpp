/*
 * Drives a text screen through its writing, window, colour and cursor calls and checks the cells,
 * attributes, cursor and bell count that result. The fixture tests write through a console into a
 * small window, so cursor positions count from the window's corner while rows and attributes are
 * read at screen positions; the other tests set up their own screen. Tests of change tracking draw
 * a starting state, call ForgetChanges, and then look only at the rows changed since. Several
 * tests with double-width characters end by scanning the whole screen for split pairs.
 */
#include "text/text_screen.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/test_console.hpp"
#include "text/utf8.hpp"

namespace morvane::text {
namespace {

using testing::TestConsole;

// Every wide character's tail follows its head and nothing else: a broken
// pair would make the terminal draw a row shifted by one cell.
void ExpectWidePairsIntact(const TextScreen& screen) {
  for (int row = 1; row <= screen.Rows(); ++row) {
    for (int column = 1; column <= screen.Columns(); ++column) {
      // The width bound is tested before the neighbour is read, so no cell past the last column is
      // asked for. Comparing the two flags catches a head without its tail as well as a tail that
      // follows a cell of another kind.
      const Cell& cell = screen.At(column, row);
      const bool is_head = GlyphWidth(cell.glyph) == 2;
      const bool next_is_tail =
          column < screen.Columns() && screen.At(column + 1, row).wide_tail;
      EXPECT_EQ(is_head, next_is_tail) << "column " << column << " row " << row;
      if (cell.wide_tail) {
        EXPECT_TRUE(cell.glyph.empty())
            << "column " << column << " row " << row;
      }
    }
  }
}

// A 5 x 3 window at columns 11-15, rows 5-7, cleared white on blue.
class WindowTest : public ::testing::Test {
 protected:
  // The colours are set before the clear because the clear fills with the current attribute:
  // foreground 15 on background 1 gives 0x1F. Cells outside the window keep 0x07, which lets the
  // attribute tests tell the two apart.
  void SetUp() override {
    console().SetTextWindow(11, 5, 15, 7);
    console().SetForeground(15);
    console().SetBackground(1);
    console().ClearWindow();
  }
  Console& console() { return t_.console; }
  const TextScreen& screen() { return t_.console.Screen(); }
  // Window row 1 is screen row 5, hence the 4: window row 3 reads columns 11 to 15 of screen row
  // 7.
  std::string WindowRow(int window_row) {
    return t_.Text(4 + window_row, 11, 15);
  }

  // GoogleTest builds a new fixture object for each test, so no window, colour or text carries
  // over from one test to the next.
  TestConsole t_;
};

// A full last column moves the cursor on at once, without waiting for another character. In
// "several scrolls", 33333 fills the third row and scrolls, 44444 fills it again and scrolls, and
// the last 5 lands on an empty third row, leaving 33333, 44444 and 5 with the cursor at column 2.
TEST_F(WindowTest, WritesFollowTheConsoleRules) {
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> rows;  // the window's three rows
    int column, row, bells;         // the cursor afterwards, in the window
  } cases[] = {
      {"plain text", "ab", {"ab   ", "     ", "     "}, 3, 1, 0},
      {"bell stores nothing",
       "a\x07\x07"
       "b",
       {"ab   ", "     ", "     "},
       3,
       1,
       2},
      {"backspace moves left, erases nothing",
       "abc\x08\x08X",
       {"aXc  ", "     ", "     "},
       3,
       1,
       0},
      {"backspace stops at the left column",
       "\x08\x08"
       "a",
       {"a    ", "     ", "     "},
       2,
       1,
       0},
      {"line feed keeps the column",
       "ab\ncd",
       {"ab   ", "  cd ", "     "},
       5,
       2,
       0},
      {"carriage return goes to the left column",
       "abc\rX",
       {"Xbc  ", "     ", "     "},
       2,
       1,
       0},
      {"line end", "ab\r\ncd", {"ab   ", "cd   ", "     "}, 3, 2, 0},
      {"wrap at the right edge",
       "abcdefg",
       {"abcde", "fg   ", "     "},
       3,
       2,
       0},
      {"filling the last column goes to the next row",
       "abcde",
       {"abcde", "     ", "     "},
       1,
       2,
       0},
      {"filling the last column of the last row scrolls at once",
       "\n\nabcde",
       {"     ", "abcde", "     "},
       1,
       3,
       0},
      {"line feed on the last row scrolls",
       "a\n\n\nb",
       {"     ", "     ", " b   "},
       3,
       3,
       0},
      {"several scrolls",
       "111112222233333444445",
       {"33333", "44444", "5    "},
       2,
       3,
       0},
      {"other control characters are glyphs",
       "\x01\x09\x0B\x0C\x1B",
       {"\u263A\u25CB\u2642\u2640\u2190", "     ", "     "},
       1,
       2,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one console. The clear blanks the window and sends the cursor home, and
    // taking the bells discards any count left over, so each case starts from the same state.
    console().ClearWindow();
    t_.console.Screen().TakeBells();
    console().WriteText(c.text);
    for (int row = 1; row <= 3; ++row) {
      EXPECT_EQ(WindowRow(row), c.rows[row - 1]) << "window row " << row;
    }
    // These are window positions: column 1, row 1 here is screen column 11, row 5.
    EXPECT_EQ(screen().CursorColumn(), c.column);
    EXPECT_EQ(screen().CursorRow(), c.row);
    EXPECT_EQ(t_.console.Screen().TakeBells(), c.bells);
  }
}

TEST_F(WindowTest, ScrollingMovesOnlyTheWindowsCells) {
  // Fill the whole screen around the window with a pattern first.
  console().SetTextWindow(1, 1, 80, 25);
  console().SetForeground(7);
  console().SetBackground(0);
  // Each row gets one letter, from b on row 1 to z on row 25, so a row moved by mistake no longer
  // matches. The last row gets 79 characters because an eightieth would scroll the whole screen
  // and lose row 1.
  for (int row = 1; row <= 25; ++row) {
    console().MoveCursor(1, row);
    console().WriteText(std::string(row == 25 ? 79 : 80, 'a' + row % 26));
  }
  // Rows 4 and 8 touch the window above and below. The other two strings are the parts of rows 5
  // and 6 beside it, which a scroll of full-width rows would disturb.
  const std::string row4 = t_.Row(4), row8 = t_.Row(8);
  const std::string left_of_window = t_.Text(5, 1, 10);
  const std::string right_of_window = t_.Text(6, 16, 80);

  // Setting the window sends the cursor to its first cell, so the text starts at the top left. The
  // two scrolls carry "one" and "two" out, along with any pattern letters beside them.
  console().SetTextWindow(11, 5, 15, 7);
  console().WriteText("one\r\ntwo\r\nthree\r\nfour");

  // "three" fills its row and scrolls at once, so the line end after it
  // scrolls a second time and leaves an empty row.
  EXPECT_EQ(WindowRow(1), "three");
  EXPECT_EQ(WindowRow(2), "     ");
  EXPECT_EQ(WindowRow(3), "four ");
  EXPECT_EQ(t_.Row(4), row4);
  EXPECT_EQ(t_.Row(8), row8);
  EXPECT_EQ(t_.Text(5, 1, 10), left_of_window);
  EXPECT_EQ(t_.Text(6, 16, 80), right_of_window);
}

// AttrMap gives two hex digits per cell. Columns 10 to 16 take in the window's five columns and
// one neighbour on each side, so the 07 at both ends shows that the scroll stopped at the window's
// edges.
TEST_F(WindowTest, ScrolledInRowTakesTheCurrentColours) {
  console().WriteText("ab\r\ncd\r\nef");
  console().SetForeground(14);
  console().SetBackground(4);
  // The cursor is on the window's last row, so this line end scrolls. The new row's attribute is
  // background 4 in the high digit and foreground 14 in the low one, 0x4E.
  console().WriteLineEnd();
  // Rows keep the colours they were written in as they move up; only the
  // new bottom row is in the colours of the moment, yellow on red.
  EXPECT_EQ(t_.AttrMap(5, 10, 16), "071F1F1F1F1F07");
  EXPECT_EQ(t_.AttrMap(6, 10, 16), "071F1F1F1F1F07");
  EXPECT_EQ(t_.AttrMap(7, 10, 16), "074E4E4E4E4E07");
  EXPECT_EQ(WindowRow(1), "cd   ");
  EXPECT_EQ(WindowRow(3), "     ");
}

TEST_F(WindowTest, ClearWindowFillsOnlyTheWindowAndHomesTheCursor) {
  // The cursor is moved away from home first; otherwise the checks at the end would pass even if
  // the clear left it alone.
  console().MoveCursor(3, 2);
  console().SetBackground(2);
  console().ClearWindow();
  // Only the background was changed, so the fill is 2 over the old foreground 15, 0x2F. Row 4,
  // just above the window, must stay 0x07.
  EXPECT_EQ(t_.AttrMap(6, 10, 16), "072F2F2F2F2F07");
  EXPECT_EQ(t_.AttrMap(4, 10, 16), "07070707070707");
  EXPECT_EQ(screen().CursorColumn(), 1);
  EXPECT_EQ(screen().CursorRow(), 1);
}

// A move is taken whole or not at all. In {6, 1} the row is valid and only the column is one past
// the edge, yet the cursor's row must stay 2 and not become 1.
TEST_F(WindowTest, MoveCursorOutsideTheWindowChangesNothing) {
  console().MoveCursor(3, 2);
  const struct {
    int column, row;
  } outside[] = {{0, 2}, {3, 0}, {6, 1}, {1, 4}, {0, 5}, {81, 1}, {-1, -1}};
  for (const auto& c : outside) {
    console().MoveCursor(c.column, c.row);
    EXPECT_EQ(screen().CursorColumn(), 3) << c.column << "," << c.row;
    EXPECT_EQ(screen().CursorRow(), 2) << c.column << "," << c.row;
  }
  console().MoveCursor(5, 2);
  EXPECT_EQ(screen().CursorColumn(), 5);
  EXPECT_EQ(screen().CursorRow(), 2);
  // Column 5, row 2 is the last valid column, and maps to screen column 11 + 5 - 1 = 15 and row 5
  // + 2 - 1 = 6.
  console().WriteText("x");
  EXPECT_EQ(t_.Text(6, 15, 15), "x");
}

TEST(TextScreen, MoveCursorZeroFiveChangesNothing) {
  TestConsole t;
  t.console.MoveCursor(7, 9);
  // Row 5 is valid by itself, but the zero column rejects the pair, so the row stays 9.
  t.console.MoveCursor(0, 5);
  EXPECT_EQ(t.console.Screen().CursorColumn(), 7);
  EXPECT_EQ(t.console.Screen().CursorRow(), 9);
}

TEST(TextScreen, SetTextWindowIgnoresWindowsThatDoNotFit) {
  TestConsole t;
  TextScreen& screen = t.console.Screen();
  // The window and cursor are set to values other than the defaults, so a rejected call that fell
  // back to the full screen or sent the cursor home would show.
  screen.SetTextWindow(2, 3, 70, 20);
  screen.MoveCursor(4, 5);
  const struct {
    int left, top, right, bottom;
  } rejected[] = {{1, 1, 81, 25}, {1, 1, 80, 26}, {0, 1, 80, 25},
                  {1, 0, 80, 25}, {10, 1, 9, 25}, {1, 10, 80, 9}};
  // The rejected windows are one column too wide, one row too tall, start at column or row zero,
  // or have their edges crossed, such as left 10 with right 9. Window edges are screen positions,
  // while the cursor counts from the window's corner.
  for (const auto& w : rejected) {
    screen.SetTextWindow(w.left, w.top, w.right, w.bottom);
    EXPECT_EQ(screen.WindowLeft(), 2);
    EXPECT_EQ(screen.WindowTop(), 3);
    EXPECT_EQ(screen.WindowRight(), 70);
    EXPECT_EQ(screen.WindowBottom(), 20);
    EXPECT_EQ(screen.CursorColumn(), 4);
    EXPECT_EQ(screen.CursorRow(), 5);
  }
  screen.SetTextWindow(1, 1, 80, 25);
  EXPECT_EQ(screen.WindowRight(), 80);
  EXPECT_EQ(screen.WindowBottom(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 1);
  screen.SetTextWindow(40, 25, 40, 25);  // a single cell is a window too
  EXPECT_EQ(screen.WindowLeft(), 40);
}

// The low four bits hold the foreground, bits 4 to 6 the background and bit 7 blink. Setting
// foreground 0x8E on 0x17 keeps background 1, takes 14 and turns blink on: 0x10 + 0x0E + 0x80 =
// 0x9E.
TEST(TextScreen, ColourOperationsKeepTheOtherField) {
  const struct {
    TextAttribute before;
    bool foreground;
    int colour;
    TextAttribute after;
  } cases[] = {
      {0x07, false, 11, 0x37},  // background 11 is background 3, cyan
      {0x07, false, 1, 0x17},   {0x1F, false, 0, 0x0F},
      {0x8E, false, 7, 0xFE},  // blink stays
      {0x17, true, 14, 0x1E},   {0x17, true, 0x8E, 0x9E},
      {0x9E, true, 7, 0x17},     // blink goes with the foreground
      {0x4F, true, 0x7F, 0x4F},  // bits 4-6 of the colour are dropped
  };
  for (const auto& c : cases) {
    TextScreen screen(80, 25);
    screen.SetAttribute(c.before);
    if (c.foreground) {
      screen.SetForeground(c.colour);
    } else {
      screen.SetBackground(c.colour);
    }
    EXPECT_EQ(screen.Attribute(), c.after)
        << (c.foreground ? "foreground " : "background ") << c.colour;
  }
}

TEST(TextScreen, WritesUseTheCurrentAttribute) {
  TextScreen screen(80, 25);
  screen.WriteText("a");
  screen.SetForeground(14);
  screen.SetBackground(1);
  screen.WriteText("b");
  const std::vector<TextAttribute> attributes = screen.RowAttributes(1);
  // This is an ASSERT because the indexing below would read past the end of a shorter vector. The
  // row argument counts from 1 but the vector from 0, so attributes[2] is column 3, which was not
  // written and keeps 0x07 despite the new colours.
  ASSERT_EQ(attributes.size(), 80u);
  EXPECT_EQ(attributes[0], 0x07);
  EXPECT_EQ(attributes[1], 0x1E);
  EXPECT_EQ(attributes[2], 0x07);
}

TEST(TextScreen, ControlCharactersAreStoredAsPcGlyphs) {
  TextScreen screen(80, 25);
  // Every C0 character but the four that act, DEL, and two C1 characters.
  std::string text;
  // The loop starts at NUL, which a std::string can hold as an ordinary character. Bell,
  // backspace, line feed and carriage return are left out because they act and store nothing.
  for (char c = 0; c < 32; ++c) {
    if (c != 7 && c != 8 && c != 10 && c != 13) text += c;
  }
  // The two-byte pairs are UTF-8 for U+0080 and U+009B, expected to show as the PC character set's
  // glyphs for those codes. With 28 controls and DEL that makes 31 cells, hence 49 spaces after
  // them and the cursor at column 32.
  text += "\x7F\xC2\x80\xC2\x9B";
  screen.WriteText(text);
  EXPECT_EQ(screen.RowText(1),
            "\u2400\u263A\u263B\u2665\u2666\u2663\u2660\u25CB\u2642\u2640"
            "\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8"
            "\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC\u2302\u00C7"
            "\u00A2" +
                std::string(49, ' '));
  EXPECT_EQ(screen.CursorColumn(), 32);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.TakeBells(), 0);
}

TEST(TextScreen, BidirectionalControlsTakeACellOfTheirOwn) {
  // Kept as a zero-width mark on the cell before, U+202E would reach the
  // terminal and could turn the rest of the row around there.
  TextScreen screen(80, 25);
  // Each control must take one column like any visible character, so five characters leave the
  // cursor at column 6.
  screen.WriteText("o\u202Eg\u2067h");
  EXPECT_EQ(screen.At(1, 1).glyph, "o");
  EXPECT_EQ(screen.At(2, 1).glyph, "\uFFFD");
  EXPECT_EQ(screen.At(3, 1).glyph, "g");
  EXPECT_EQ(screen.At(4, 1).glyph, "\uFFFD");
  EXPECT_EQ(screen.At(5, 1).glyph, "h");
  EXPECT_EQ(screen.CursorColumn(), 6);
}

TEST(TextScreen, TakeBellsCountsAndResets) {
  TextScreen screen(80, 25);
  screen.WriteText("\x07x\x07\x07");
  EXPECT_EQ(screen.TakeBells(), 3);
  EXPECT_EQ(screen.TakeBells(), 0);
  // The bells take no column, so x is in the first cell although a bell came before it.
  EXPECT_EQ(screen.RowText(1).substr(0, 2), "x ");
}

TEST(TextScreen, InvalidUtf8ShowsAsReplacementCharacters) {
  TextScreen screen(80, 25);
  // The literal is split because a hex escape would otherwise take the following b as another
  // digit. The final 0xC3 starts a two-byte character that the end of the text cuts off.
  screen.WriteText(
      "a\xFF"
      "b\xC3");
  // The length counts bytes: U+FFFD takes three in UTF-8, so a, b and two replacements make 8. The
  // cursor counts cells, and four of them end at column 5.
  EXPECT_EQ(screen.RowText(1).substr(0, 8), "a\uFFFDb\uFFFD");
  EXPECT_EQ(screen.CursorColumn(), 5);
}

TEST(TextScreen, WideCharacterTakesTwoCells) {
  TextScreen screen(80, 25);
  screen.WriteText("a\u6F22b");
  EXPECT_EQ(screen.At(2, 1).glyph, "\u6F22");
  EXPECT_FALSE(screen.At(2, 1).wide_tail);
  EXPECT_TRUE(screen.At(3, 1).wide_tail);
  EXPECT_EQ(screen.At(3, 1).glyph, "");
  EXPECT_EQ(screen.At(4, 1).glyph, "b");
  EXPECT_EQ(screen.CursorColumn(), 5);
  // The tail adds nothing to the row's text, so columns 1 to 5 give 1 + 3 + 0 + 1 + 1 = 6 bytes.
  EXPECT_EQ(screen.RowText(1).substr(0, 6), "a\u6F22b ");
}

TEST(TextScreen, WideCharacterThatDoesNotFitGoesToTheNextRow) {
  TextScreen screen(80, 25);
  screen.SetTextWindow(1, 1, 5, 3);
  screen.SetBackground(1);
  // Four letters leave one free column and the character needs two. That column is filled with a
  // blank in the current colours, and the character starts the next row.
  screen.WriteText("abcd\U0001F600");
  EXPECT_EQ(screen.RowText(1).substr(0, 5), "abcd ");
  EXPECT_EQ(screen.At(5, 1).attribute, 0x17);  // the blank is written too
  EXPECT_EQ(screen.At(1, 2).glyph, "\U0001F600");
  EXPECT_TRUE(screen.At(2, 2).wide_tail);
  EXPECT_EQ(screen.CursorColumn(), 3);
  EXPECT_EQ(screen.CursorRow(), 2);
  ExpectWidePairsIntact(screen);
}

TEST(TextScreen, WideCharacterInTheLastTwoColumnsWrapsAfterIt) {
  TextScreen screen(80, 25);
  screen.SetTextWindow(1, 1, 4, 2);
  // The line feed puts the text on the window's last row. Two letters and one wide character fill
  // its four columns exactly, so it scrolls up to row 1 and the cursor waits at the start of row
  // 2.
  screen.WriteText(
      "\n"
      "ab\u6F22");
  // Filling the last row's last column scrolls at once, as for narrow text.
  EXPECT_EQ(screen.RowText(1).substr(0, 5), "ab\u6F22");
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 2);
  ExpectWidePairsIntact(screen);
}

TEST(TextScreen, WideCharacterInAOneColumnWindowIsReplaced) {
  TextScreen screen(80, 25);
  screen.SetTextWindow(3, 1, 3, 2);
  // Going to the next row cannot help when every row is one column wide, so a one-column
  // replacement is stored instead. It fills the row, which moves the cursor to row 2.
  screen.WriteText("\u6F22");
  EXPECT_EQ(screen.At(3, 1).glyph, "\uFFFD");
  EXPECT_EQ(screen.CursorRow(), 2);
  ExpectWidePairsIntact(screen);
}

TEST(TextScreen, OverwritingHalfAWideCharacterBlanksTheOtherHalf) {
  const struct {
    const char* name;
    int column;       // where the narrow character goes
    const char* row;  // the first four cells afterwards
  } cases[] = {
      {"over the head", 1, "x   "},
      {"over the tail", 2, " x  "},
  };
  for (const auto& c : cases) {
    TextScreen screen(80, 25);
    screen.WriteText("\u6F22");
    screen.MoveCursor(c.column, 1);
    // The narrow character covers one half of the pair, and the half left over must become a
    // blank, whichever side it is on.
    screen.WriteText("x");
    EXPECT_EQ(screen.RowText(1).substr(0, 4), c.row) << c.name;
    ExpectWidePairsIntact(screen);
  }
  TextScreen screen(80, 25);
  screen.WriteText("a\u6F22\u6F22");  // heads at 2 and 4
  screen.MoveCursor(3, 1);
  screen.WriteText("\u5B57");  // over the first's tail and the second's head
  // The new character covers columns 3 and 4, so the old head at 2 and the old tail at 5 both
  // become blanks. The text is a, a blank, the three-byte character and a blank: 6 bytes.
  EXPECT_EQ(screen.RowText(1).substr(0, 6), "a \u5B57 ");
  ExpectWidePairsIntact(screen);
}

TEST(TextScreen, WindowEdgeThroughAWideCharacterKeepsPairsWhole) {
  TextScreen screen(80, 25);
  for (int row = 1; row <= 4; ++row) {
    screen.MoveCursor(9, row);
    screen.WriteText("\u6F22\u6F22\u6F22");  // heads at 9, 11, 13
  }
  // The window starts on a tail and ends on a head.
  screen.SetTextWindow(10, 1, 13, 4);
  // The window has four rows and the cursor starts on the first, so three line feeds reach the
  // last row and the fourth scrolls. The scroll moves cells of pairs whose other halves lie
  // outside the window at columns 9 and 14.
  screen.WriteText("\n\n\n\n");
  ExpectWidePairsIntact(screen);
  screen.ClearWindow();
  ExpectWidePairsIntact(screen);
  // Columns 9 and 14 are outside the window, but the clear took their partners at 10 and 13. They
  // must turn into blanks, or half a character would be left on each side.
  EXPECT_EQ(screen.At(9, 1).glyph, " ");
  EXPECT_EQ(screen.At(14, 1).glyph, " ");
  EXPECT_FALSE(screen.At(14, 1).wide_tail);
}

// A mark joins the cell before it and takes no column. With nothing before it at the window's left
// edge, it is stored on a dotted circle, U+25CC. A cell keeps its base and four marks at most;
// further marks are dropped.
TEST(TextScreen, CombiningMarksStayWithTheirCharacter) {
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> cells;
    int cursor;
  } cases[] = {
      {"accent after a letter", "e\u0301x", {"e\u0301", "x"}, 3},
      {"two marks", "a\u0308\u0301", {"a\u0308\u0301", " "}, 2},
      {"mark after a wide character",
       "\u6F22\u0301.",
       {"\u6F22\u0301", "", "."},
       4},
      {"mark at the window's left column", "\u0301a", {"\u25CC\u0301", "a"}, 3},
      {"a long run of marks is cut at four",
       "o\u0301\u0302\u0303\u0304\u0305\u0306",
       {"o\u0301\u0302\u0303\u0304", " "},
       2},
      {"the longest cell: five characters of four bytes each",
       "\U0001F600\U0001D167\U0001D168\U0001D169\U0001D17B\U0001D17C.",
       {"\U0001F600\U0001D167\U0001D168\U0001D169\U0001D17B", "", "."},
       4},
  };
  for (const auto& c : cases) {
    TextScreen screen(80, 25);
    screen.WriteText(c.text);
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      EXPECT_EQ(screen.At(static_cast<int>(i) + 1, 1).glyph, c.cells[i])
          << c.name << ", cell " << i + 1;
    }
    // The cursor shows that marks took no cell: a letter with two marks leaves it at column 2, and
    // a wide character with one mark and a full stop at column 4.
    EXPECT_EQ(screen.CursorColumn(), c.cursor) << c.name;
  }
}

TEST(TextScreen, WriteNumberAndLineEnd) {
  TextScreen screen(80, 25);
  // The lowest 32-bit value checks the sign and all ten digits. The LL suffix makes the literal 64
  // bits wide before it is negated.
  screen.WriteNumber(-2147483648LL);
  screen.WriteLineEnd();
  screen.WriteNumber(0);
  screen.WriteText(" ");
  screen.WriteNumber(6206);
  EXPECT_EQ(screen.RowText(1).substr(0, 12), "-2147483648 ");
  EXPECT_EQ(screen.RowText(2).substr(0, 7), "0 6206 ");
}

std::vector<int> ChangedRows(const TextScreen& screen) {
  std::vector<int> rows;
  for (int row = 1; row <= screen.Rows(); ++row) {
    if (screen.RowChanged(row)) rows.push_back(row);
  }
  return rows;
}

// Nothing of a new screen has been shown yet, so every row must count as changed even though all
// are blank. ForgetChanges is what empties the set.
TEST(TextScreen, ANewScreenHasEveryRowChanged) {
  TextScreen screen(80, 25);
  EXPECT_EQ(ChangedRows(screen).size(), 25u);
  screen.ForgetChanges();
  EXPECT_EQ(ChangedRows(screen), std::vector<int>{});
}

// A display trusts the changed rows only of the screen it presented last,
// known by its generation: another screen, even one made in the same place
// or given another's contents, must never pass for it.
TEST(TextScreen, EveryScreenHasAGenerationOfItsOwn) {
  auto first = std::make_unique<TextScreen>(80, 25);
  const std::uint64_t first_generation = first->Generation();
  first->WriteText("drawing keeps the generation");
  first->ForgetChanges();
  EXPECT_EQ(first->Generation(), first_generation);

  TextScreen copy(*first);
  EXPECT_NE(copy.Generation(), first_generation);
  TextScreen assigned(80, 25);
  const std::uint64_t before_assignment = assigned.Generation();
  // Assignment must give the target a number of its own. Keeping its old one would hide that its
  // contents were replaced, and taking the source's would make two screens look like one.
  assigned = *first;
  EXPECT_NE(assigned.Generation(), before_assignment);
  EXPECT_NE(assigned.Generation(), first_generation);
  EXPECT_NE(assigned.Generation(), copy.Generation());

  // The first screen is destroyed before the next is made, so the allocator may reuse its address.
  // An identity based on the address could then repeat.
  first.reset();
  const auto second = std::make_unique<TextScreen>(80, 25);
  EXPECT_NE(second->Generation(), first_generation);
  EXPECT_NE(second->Generation(), copy.Generation());
  EXPECT_NE(second->Generation(), assigned.Generation());
}

// The rows the terminal must look at again are exactly those whose cells
// changed: a row left out would keep showing what it showed before.
TEST(TextScreen, ChangedRowsAreTheRowsWhoseCellsChanged) {
  using Step = std::function<void(TextScreen&)>;
  // The returned step runs after this call has ended, so it holds the position and text by copy.
  const auto at = [](int column, int row, std::string text) {
    return [=](TextScreen& screen) {
      screen.MoveCursor(column, row);
      screen.WriteText(text);
    };
  };
  const Step nothing = [](TextScreen&) {};
  const struct {
    const char* name;
    Step before;  // done, then forgotten
    Step step;
    std::vector<int> rows;
  } cases[] = {
      {"a write", nothing, at(5, 3, "x"), {3}},
      {"a write that wraps", nothing, at(79, 3, "abc"), {3, 4}},
      {"the same text again", at(5, 3, "abc"), at(5, 3, "abc"), {}},
      {"the same text in other colours",
       at(5, 3, "abc"),
       [&](TextScreen& screen) {
         screen.SetForeground(14);
         at(5, 3, "abc")(screen);
       },
       {3}},
      {"one character of a row changed",
       at(1, 7, "abcdef"),
       at(1, 7, "abXdef"),
       {7}},
      {"the same box drawing again",
       at(1, 2, "\u2554\u2550\u2557"),
       at(1, 2, "\u2554\u2550\u2557"),
       {}},
      {"a combining mark", at(1, 9, "e"), at(2, 9, "\u0301"), {9}},
      {"a wide character", nothing, at(1, 4, "\u6F22"), {4}},
      {"half of a wide character overwritten",
       at(1, 4, "\u6F22"),
       at(2, 4, "x"),
       {4}},
      {"a bell and a backspace", at(3, 6, "ab"), at(3, 6, "\a\b"), {}},
      {"a line end", nothing, at(3, 6, "\r\n"), {}},
      {"window, cursor and colours",
       nothing,
       [](TextScreen& screen) {
         // These calls affect only later writes and the cursor, not stored cells, so no row may
         // count as changed.
         screen.SetTextWindow(2, 2, 10, 10);
         screen.MoveCursor(3, 3);
         screen.SetForeground(15);
         screen.SetBackground(1);
         screen.HideCursor();
       },
       {}},
      {"clearing a blank window",
       nothing,
       [](TextScreen& screen) {
         screen.SetTextWindow(1, 4, 80, 6);
         screen.ClearWindow();
       },
       {}},
      {"clearing a window with text on one row",
       at(7, 5, "abc"),
       [](TextScreen& screen) {
         // Rows 4 and 6 are already blank in the current colours, so clearing them changes nothing
         // and only row 5 counts.
         screen.SetTextWindow(1, 4, 80, 6);
         screen.ClearWindow();
       },
       {5}},
      {"clearing in new colours",
       nothing,
       [](TextScreen& screen) {
         screen.SetTextWindow(1, 4, 80, 6);
         screen.SetBackground(1);
         screen.ClearWindow();
       },
       {4, 5, 6}},
      {"scrolling the window",
       nothing,
       [](TextScreen& screen) {
         screen.SetTextWindow(1, 21, 80, 25);
         // Window row 5 is screen row 25, the window's last, so the line end scrolls. All five
         // rows are expected to count although blank rows only replace blank rows.
         screen.MoveCursor(1, 5);
         screen.WriteLineEnd();
       },
       {21, 22, 23, 24, 25}},
      {"a window edge through a wide character",
       at(10, 12, "\u6F22"),
       [](TextScreen& screen) {
         // The window starts on the tail at column 11, and clearing it also has to blank the head
         // at column 10, outside the window. Both are on row 12.
         screen.SetTextWindow(11, 12, 20, 12);
         screen.ClearWindow();
       },
       {12}},
  };
  for (const auto& c : cases) {
    TextScreen screen(80, 25);
    c.before(screen);
    // This must come between the two steps: a new screen has every row marked, and the first step
    // marks its own rows as well.
    screen.ForgetChanges();
    c.step(screen);
    EXPECT_EQ(ChangedRows(screen), c.rows) << c.name;
  }
}

// A cell's picture colours are part of what it shows: setting them changes
// its row (the same again does not), and text written over the cell, a
// clear or a scroll takes them away with the rest of what was there.
TEST(TextScreen, PictureColoursBelongToTheCell) {
  // The shift binds tighter than the or, so the value is 0x80 + 0x08 + 0x02 = 0x8A, with colour 1
  // three bits up and colour 2 in the lowest bits.
  constexpr PictureColours kRedOnBlue = 0x80 | 1 << 3 | 2;
  TextScreen screen(20, 5);
  screen.MoveCursor(3, 2);
  screen.WriteText("ab");
  screen.ForgetChanges();
  screen.SetPictureColours(3, 2, kRedOnBlue);
  EXPECT_EQ(ChangedRows(screen), std::vector<int>{2});
  EXPECT_EQ(screen.At(3, 2).picture, kRedOnBlue);
  EXPECT_EQ(screen.At(3, 2).glyph, "a");
  // The row vector counts from 0, so index 2 is column 3. Index 3 shows that the neighbouring cell
  // was left alone.
  EXPECT_EQ(screen.RowPictureColours(2)[2], kRedOnBlue);
  EXPECT_EQ(screen.RowPictureColours(2)[3], kNoPictureColours);

  screen.ForgetChanges();
  screen.SetPictureColours(3, 2, kRedOnBlue);
  EXPECT_EQ(ChangedRows(screen), std::vector<int>{});
  // Outside the screen: nothing.
  screen.SetPictureColours(21, 2, kRedOnBlue);
  // The screen is 20 by 5, so this row and the column in the call before are each one past the
  // edge.
  screen.SetPictureColours(1, 6, kRedOnBlue);
  EXPECT_EQ(ChangedRows(screen), std::vector<int>{});

  // The same character written again is not the same cell without them.
  screen.MoveCursor(3, 2);
  screen.WriteText("a");
  EXPECT_EQ(ChangedRows(screen), std::vector<int>{2});
  EXPECT_EQ(screen.At(3, 2).picture, kNoPictureColours);
  screen.MoveCursor(3, 2);
  screen.SetPictureColours(3, 2, kRedOnBlue);
  // A different character drops the colours as well. Setting them did not move the cursor, so this
  // write lands on the same cell.
  screen.WriteText("\u2801");
  EXPECT_EQ(screen.At(3, 2).picture, kNoPictureColours);

  screen.SetPictureColours(5, 3, kRedOnBlue);
  screen.ClearWindow();
  EXPECT_EQ(screen.At(5, 3).picture, kNoPictureColours);

  screen.SetPictureColours(5, 2, kRedOnBlue);
  // The clear sent the cursor home, and a line end scrolls only from the last row. The scroll
  // moves the coloured cell from row 2 to row 1 with its colours, while the row entering at the
  // bottom has none.
  screen.MoveCursor(1, 5);
  screen.WriteLineEnd();
  EXPECT_EQ(screen.At(5, 1).picture, kRedOnBlue);
  EXPECT_EQ(screen.At(5, 5).picture, kNoPictureColours);
}

TEST(TextScreen, CursorVisibility) {
  TextScreen screen(80, 25);
  EXPECT_FALSE(screen.CursorHidden());
  screen.HideCursor();
  EXPECT_TRUE(screen.CursorHidden());
  screen.ShowCursor();
  EXPECT_FALSE(screen.CursorHidden());
}

}  // namespace
}  // namespace morvane::text
