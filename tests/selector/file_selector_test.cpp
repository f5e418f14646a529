/*
 * Drives the selector against a test console with queued keys and compares the screen cell by cell
 * with expected text and colours. The helpers build a list in memory with its facts given, so the
 * layout and key tests read no directory and their sizes and dates are fixed. ShowSelector draws a
 * state and Press then gives one key to the handler; tests of a whole run queue their keys first
 * and call RunFileSelector, which needs a key that ends it, such as Esc. The later fixture works
 * on real files in a temporary current directory, for choosing files, changing directory and
 * entries that vanish.
 */
#include "selector/file_selector.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paths.hpp"
#include "selector/dir_listing.hpp"
#include "support/known_list.hpp"
#include "support/temp_dir.hpp"
#include "support/test_console.hpp"
#include "ui/key_codes.hpp"

namespace morvane::selector {
namespace {

namespace fs = std::filesystem;
using testing::TestConsole;

platform::PackedDateTime At(int year, int month, int day, int hour,
                            int minute) {
  return platform::PackDateTime({year, month, day, hour, minute, 0});
}

// A file of 6206 bytes from 3.4 2000 9.05, unless told otherwise.
KnownEntry File(std::string name,
                platform::PackedDateTime time = At(2000, 4, 3, 9, 5)) {
  // The size and time come with the entry, so its columns need no file on disk. The size 6206
  // shows as "      6206" in the ten-cell size column.
  return {std::move(name), false, platform::EntryFacts{6206, time}};
}

KnownEntry Dir(std::string name) {
  // The parent gets a time of its own, so a row that showed the wrong directory's date would stand
  // out: 15.11 2001 for "..", 7.10 2000 for the others.
  const bool up = name == "..";
  return {std::move(name), true,
          platform::EntryFacts{
              0, up ? At(2001, 11, 15, 10, 30) : At(2000, 10, 7, 14, 0)}};
}

SelectorState StateWith(const std::vector<KnownEntry>& entries,
                        std::size_t list_rows = 16) {
  // Cursor and top stay at the values a new SelectorState has, which the key tests count on as
  // entry 1. The default of 16 rows fills screen rows 4 to 19, between the separator on row 3 and
  // the bottom border on row 20.
  SelectorState state;
  state.list = KnownList(entries);
  state.list_rows = list_rows;
  return state;
}

// The Overview's directory: "..", OLD, A.BMP and B.BMP.
SelectorState TypicalState(std::size_t list_rows = 16) {
  return StateWith({Dir(".."), Dir("OLD"), File("A.BMP"),
                    File("B.BMP", At(2000, 12, 31, 23, 59))},
                   list_rows);
}

// A directory with 3 sub-directories and 5 files.
SelectorState ThreeDirsFiveFiles() {
  return StateWith({Dir(".."), Dir("OLD"), Dir("NEW"), File("A.BMP"),
                    File("B.BMP"), File("C.BMP"), File("D.BMP"),
                    File("E.BMP")});
}

SelectorState Numbered(std::size_t count, std::size_t list_rows = 16) {
  // There is no ".." here, so position and name agree: entry 37 is F37.BMP. Each entry is a file
  // and can be marked.
  std::vector<KnownEntry> entries;
  for (std::size_t i = 1; i <= count; ++i) {
    entries.push_back(File("F" + std::to_string(i) + ".BMP"));
  }
  return StateWith(std::move(entries), list_rows);
}

// Builds the text that AttrMap gives for cells of one colour: two hex digits for each cell, so 80
// cells make 160 characters.
std::string AttrRun(const char* hex, int cells) {
  std::string map;
  for (int i = 0; i < cells; ++i) map += hex;
  return map;
}

// The attribute map of a list row: the frame columns 1-2 and 79-80 in 0x1B
// and the row itself (columns 3-78) in `row_attr`.
std::string ListRowMap(const char* row_attr) {
  return AttrRun("1B", 2) + AttrRun(row_attr, 76) + AttrRun("1B", 2);
}

// Draws the frame and the list as RunFileSelector does before its first key.
void ShowSelector(SelectorState& state, TestConsole& t) {
  // Background 1 and foreground 11 make the attribute 0x1B (1 * 16 + 11), the colour the tests
  // expect of the frame and of plain rows. The colours are set first, as the drawing calls that
  // follow are given none.
  t.console.SetBackground(1);
  t.console.SetForeground(11);
  DrawFrame(state, t.console);
  DrawList(state, t.console);
}

ui::KeyCode Press(SelectorState& state, TestConsole& t, ui::KeyCode key,
                  bool* ended = nullptr) {
  // The key goes straight to the handler and not through the console's queue. A name chosen by
  // Enter is dropped here, so tests that need it call RunFileSelector.
  std::string chosen;
  const bool done = HandleSelectorKey(state, t.console, "*.bmp", key, chosen);
  if (ended != nullptr) *ended = done;
  return key;
}

// Puts a mark on a cell of the list area, so a test can tell whether the
// selector drew over it.
void Scribble(TestConsole& t, int column, int row) {
  t.console.MoveCursor(column, row);
  t.console.WriteText("#");
}

std::vector<std::string> ScreenRows(const TestConsole& t) {
  // Text and attributes are joined for each row, so comparing two of these lists catches a change
  // of colour as well as of characters.
  std::vector<std::string> rows;
  for (int row = 1; row <= t.console.Screen().Rows(); ++row) {
    rows.push_back(t.Row(row) + "|" + t.AttrMap(row));
  }
  return rows;
}

const char* const kTopBorder =
    "╔══════════════════════════════════════════════════════════════════════"
    "════════╗";
// The counts are those of TypicalState with nothing marked: four entries, ".." included.
const char* const kTitleRow =
    "║ Select file :         Items : 4       Selected : 0                   "
    "        ║";
const char* const kSeparator =
    "║──────────────────────────────────────────────────────────────────────"
    "────────║";
// The column lines stand in columns 50, 61 and 72. That leaves 47 cells for the name (3 to 49),
// ten each for size and date, and six for the time.
const char* const kBlankRow =
    "║                                                │          │          "
    "│       ║";
const char* const kBottomBorder =
    "╚══════════════════════════════════════════════════════════════════════"
    "════════╝";

TEST(FileSelectorLayoutTest, TypicalDirectoryAt25Rows) {
  TestConsole t;
  // The message window below the frame must stay as it was.
  t.console.MoveCursor(1, 21);
  t.console.WriteText("File : B.BMP");
  SelectorState state = TypicalState();
  // Esc is the one key queued, and it redraws nothing, so the screen checked below is the first
  // one the run drew.
  t.keys.Add(ui::kKeyEsc);
  std::string chosen;
  const std::size_t chosen_count =
      RunFileSelector(state, t.console, "*.bmp", chosen);

  EXPECT_EQ(t.Row(1), kTopBorder);
  EXPECT_EQ(t.Row(2), kTitleRow);
  EXPECT_EQ(t.Row(3), kSeparator);
  EXPECT_EQ(
      t.Row(4),
      "║ ..                                             │► UP DIR ◄│15.11 "
      "2001│ 10.30 ║");
  EXPECT_EQ(
      t.Row(5),
      "║ OLD                                            │► SUBDIR ◄│ 7.10 "
      "2000│ 14.00 ║");
  EXPECT_EQ(
      t.Row(6),
      "║ A.BMP                                          │      6206│  3.4 "
      "2000│  9.05 ║");
  EXPECT_EQ(
      t.Row(7),
      "║ B.BMP                                          │      6206│31.12 "
      "2000│ 23.59 ║");
  // Four entries take rows 4 to 7; the other 12 of the 16 list rows must still be drawn, with
  // their column lines.
  for (int row = 8; row <= 19; ++row) EXPECT_EQ(t.Row(row), kBlankRow) << row;
  EXPECT_EQ(t.Row(20), kBottomBorder);
  EXPECT_EQ(t.Text(21, 1, 12), "File : B.BMP");
  for (int row = 22; row <= 25; ++row) {
    EXPECT_EQ(t.Row(row), std::string(80, ' ')) << row;
    EXPECT_EQ(t.AttrMap(row), AttrRun("07", 80)) << row;
  }

  for (int row : {1, 2, 3, 5, 6, 7, 8, 19, 20}) {
    EXPECT_EQ(t.AttrMap(row), AttrRun("1B", 80)) << row;
  }
  EXPECT_EQ(t.AttrMap(4), ListRowMap("31")) << "the bar on the first entry";
  // The run puts the default colours back when it ends, but leaves the cursor hidden.
  EXPECT_EQ(t.console.Screen().Attribute(), 0x07);
  EXPECT_TRUE(t.console.Screen().CursorHidden());
  EXPECT_EQ(chosen_count, 0u);
}

TEST(FileSelectorLayoutTest, FiftyRowLayoutUsesRows4To44) {
  TestConsole t(text::kScreenMode50Rows);
  // The 41 list rows are given by hand and match this screen: rows 4 to 44, with the bottom border
  // on row 45. End puts the top at 60 - 41 + 1 = 20, so that entry 60 falls on row 44.
  SelectorState state = Numbered(60, 41);
  t.keys.Add({ui::kKeyEnd, ui::kKeyEsc});
  std::string chosen;
  RunFileSelector(state, t.console, "*.bmp", chosen);

  EXPECT_EQ(t.Row(1), kTopBorder);
  EXPECT_EQ(t.Row(3), kSeparator);
  EXPECT_EQ(t.Text(2, 25, 40), "Items : 60      ");
  // End: the last page is full, entries 20 to 60, the bar on the last row.
  EXPECT_EQ(t.Text(4, 3, 8), "F20.BM");
  EXPECT_EQ(t.Text(44, 3, 8), "F60.BM");
  EXPECT_EQ(t.AttrMap(44), ListRowMap("31"));
  EXPECT_EQ(t.AttrMap(43), ListRowMap("1B"));
  EXPECT_EQ(t.Row(45), kBottomBorder);
  for (int row = 46; row <= 50; ++row) {
    EXPECT_EQ(t.AttrMap(row), AttrRun("07", 80)) << row;
  }
}

TEST(FileSelectorLayoutTest, MarkedRowsAndTheMarkedBar) {
  TestConsole t;
  SelectorState state = TypicalState();
  // Insert on A.BMP marks it and moves the bar to B.BMP; Insert again marks
  // B.BMP and leaves the bar there, on the last entry.
  t.keys.Add({ui::kKeyDown, ui::kKeyDown, ui::kKeyInsert, ui::kKeyInsert});
  ShowSelector(state, t);
  // The keys are read back through WaitKey, so this also runs them through the console's queue.
  // The bar goes 1, 2, 3, then to 4 with the first Insert, and stays there with the second.
  for (int i = 0; i < 4; ++i) Press(state, t, ui::WaitKey(t.console));

  EXPECT_EQ(t.AttrMap(4), ListRowMap("1B"));
  // A mark changes the foreground to 14 and the bar changes the background to 3, so a marked row
  // is 0x1E and a marked row under the bar is 0x3E.
  EXPECT_EQ(t.AttrMap(6), ListRowMap("1E"));
  EXPECT_EQ(t.AttrMap(7), ListRowMap("3E"));
  EXPECT_EQ(t.Text(2, 41, 55), "Selected : 2   ");
  EXPECT_EQ(state.cursor_index, 4u);
  EXPECT_EQ(state.list.MarkedCount(), 2u);
}

TEST(FileSelectorLayoutTest, LongAndHostileNamesKeepTheColumnsAligned) {
  // Widths must be counted in cells, not bytes. The name that begins with "wide" has 50 bytes but
  // takes 46 cells (34 plain, four characters of two cells, ".bmp"), so it fits the 47 cells of
  // the column although its bytes would not.
  const std::vector<std::string> names = {
      std::string(60, 'N'),
      "line\nfeed.bmp",
      "esc\x1B[2J\x1B]0;title\a.bmp",
      "bell\a\a.bmp",
      "cr\rback\b.bmp",
      "bad\xFF\xFE utf8.bmp",
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.bmp",  // 日本語
      "cafe\xCC\x81.bmp",                          // e + combining acute
      std::string(20, 'x') + std::string(14, '\xE5') + ".bmp",
      "wide" + std::string(20, ' ') + std::string(10, 'w') +
          "\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5\xE6\x97\xA5.bmp",
      std::string(251, 'L') + ".bmp",
  };
  std::vector<KnownEntry> entries;
  for (const std::string& name : names) entries.push_back(File(name));
  SelectorState state = StateWith(entries);
  TestConsole t;
  ShowSelector(state, t);

  // A bell sent to the console would be counted here, so zero shows that the control characters in
  // the names were not passed on as they are.
  EXPECT_EQ(t.console.Screen().TakeBells(), 0);
  EXPECT_EQ(t.Text(4, 3, 49), std::string(47, 'N'));
  EXPECT_EQ(t.Text(6, 50, 78), "│      6206│  3.4 2000│  9.05");
  // One row for each name, from row 4 on. A name measured wrongly by a single cell would push the
  // column lines out of 50, 61 and 72.
  for (int row = 4; row < 4 + static_cast<int>(names.size()); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(t.Text(row, 50, 50), "│");
    EXPECT_EQ(t.Text(row, 61, 61), "│");
    EXPECT_EQ(t.Text(row, 72, 72), "│");
    EXPECT_EQ(t.Text(row, 79, 80), " ║");
    for (int column = 1; column <= 80; ++column) {
      const std::string_view glyph = t.console.Screen().At(column, row).glyph;
      // Bytes of 0x80 and above are allowed, as they belong to UTF-8 characters; control bytes and
      // 0x7F must not reach a cell.
      for (unsigned char byte : glyph) {
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "column " << column;
      }
    }
  }
  // The frame and the rows around the names are untouched by them.
  EXPECT_EQ(t.Row(3), kSeparator);
  EXPECT_EQ(t.Row(4 + static_cast<int>(names.size())), kBlankRow);
  EXPECT_EQ(t.Row(20), kBottomBorder);
  // The names are kept whole for the file operations.
  EXPECT_EQ(state.list.At(1).name.size(), 60u);
  // Shortening is for the screen alone: the list still holds all 251 + 4 = 255 bytes of the last
  // name.
  EXPECT_EQ(state.list.At(names.size()).name.size(), 255u);
}

TEST(FileSelectorLayoutTest, WideCharactersTakeTwoCells) {
  SelectorState state =
      StateWith({File("\xE6\x97\xA5\xE6\x9C\xAC.bmp")});  // 日本.bmp
  TestConsole t;
  ShowSelector(state, t);
  // Two characters of two cells each and four of one cell fill columns 3 to 10. The first covers 3
  // and 4, so column 4 is marked as its tail, and the dot lands in column 7.
  EXPECT_EQ(t.Text(4, 3, 10), "日本.bmp");
  EXPECT_TRUE(t.console.Screen().At(4, 4).wide_tail);
  EXPECT_EQ(t.console.Screen().At(7, 4).glyph, ".");
}

// Each key's effect on the cursor, the page and the marks, on the typical
// directory ("..", OLD, A.BMP, B.BMP) or on 100 numbered files.
TEST(FileSelectorKeysTest, KeysMoveTheBarAndMark) {
  // Cursor and top are positions counted from 1, as they stand after the last key. In "up at page
  // top scrolls" the keys give 16, 31 and 16 with the top at 1, 16 and 16; Up then moves both to
  // 15.
  struct Case {
    const char* label;
    std::size_t entries;  // 0 for the typical directory
    std::vector<ui::KeyCode> keys;
    std::size_t cursor, top, marked;
  } const cases[] = {
      {"down", 0, {ui::kKeyDown}, 2, 1, 0},
      {"down past end", 0, {ui::kKeyEnd, ui::kKeyDown}, 4, 1, 0},
      {"up", 0, {ui::kKeyEnd, ui::kKeyUp}, 3, 1, 0},
      {"home", 0, {ui::kKeyEnd, ui::kKeyHome}, 1, 1, 0},
      {"insert on directory only moves", 0, {ui::kKeyInsert}, 2, 1, 0},
      {"insert at last entry stays", 0, {ui::kKeyEnd, ui::kKeyInsert}, 4, 1, 1},
      {"insert twice on same file",
       0,
       {ui::kKeyEnd, ui::kKeyInsert, ui::kKeyInsert},
       4,
       1,
       0},
      {"plus", 0, {ui::kKeyPlus}, 1, 1, 2},
      {"star", 0, {ui::kKeyStar}, 1, 1, 2},
      {"plus then minus", 0, {ui::kKeyPlus, ui::kKeyMinus}, 1, 1, 0},
      {"down at page bottom scrolls",
       100,
       {ui::kKeyPgDn, ui::kKeyDown},
       17,
       2,
       0},
      {"up at page top scrolls",
       100,
       {ui::kKeyPgDn, ui::kKeyPgDn, ui::kKeyPgUp, ui::kKeyUp},
       15,
       15,
       0},
      {"end", 100, {ui::kKeyEnd}, 100, 85, 0},
      {"ignored keys",
       0,
       {'a', 'Y', 'N', '\t', 0x5300 /* Delete */, 0x3B00 /* F1 */,
        0x8600 /* F12 */, 0x2D00 /* Alt+X */, 0x4B00 /* Left */,
        0x4D00 /* Right */, 8, 0x7F},
       1,
       1,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SelectorState state = c.entries == 0 ? TypicalState() : Numbered(c.entries);
    TestConsole t;
    ShowSelector(state, t);
    for (ui::KeyCode key : c.keys) {
      // Starts as true, so the check below passes only if the handler reported that the selector
      // goes on.
      bool ended = true;
      Press(state, t, key, &ended);
      EXPECT_FALSE(ended);
    }
    EXPECT_EQ(state.cursor_index, c.cursor);
    EXPECT_EQ(state.top_index, c.top);
    EXPECT_EQ(state.list.MarkedCount(), c.marked);
    // The screen shows what the state says: the bar row and the count.
    const int bar_row = static_cast<int>(c.cursor - c.top) + 4;
    // The upper four bits are the background, which is 3 for the bar whether its row is marked
    // (0x3E) or not (0x31).
    EXPECT_EQ(t.Attr(3, bar_row) >> 4, 3) << "bar on row " << bar_row;
    // Columns 41 to 52 are twelve cells, room for the label and one digit, so a case here can mark
    // at most nine files.
    EXPECT_EQ(t.Text(2, 41, 52), "Selected : " + std::to_string(c.marked));
  }
}

TEST(FileSelectorKeysTest, PageDownAndPageUpWith100EntriesAnd16Rows) {
  SelectorState state = Numbered(100);
  TestConsole t;
  ShowSelector(state, t);
  // A page move is 15 entries, one less than the rows shown, so one entry stays in view. Page Down
  // from 16 goes to 31 with 16 now at the top. From 91 it would reach 106, so it stops at 100,
  // with the top at 100 - 15 = 85. Page Up puts the bar on the top row: 100 goes to 85, then 70.
  struct Step {
    ui::KeyCode key;
    std::size_t cursor, top;
  } const steps[] = {
      {ui::kKeyPgDn, 16, 1},   {ui::kKeyPgDn, 31, 16}, {ui::kKeyPgDn, 46, 31},
      {ui::kKeyPgDn, 61, 46},  {ui::kKeyPgDn, 76, 61}, {ui::kKeyPgDn, 91, 76},
      {ui::kKeyPgDn, 100, 85}, {ui::kKeyPgUp, 85, 85}, {ui::kKeyPgUp, 70, 70},
  };
  for (const Step& step : steps) {
    Press(state, t, step.key);
    EXPECT_EQ(state.cursor_index, step.cursor);
    EXPECT_EQ(state.top_index, step.top);
    const std::string top_name = "F" + std::to_string(step.top) + ".BMP";
    const std::string bar_name = "F" + std::to_string(step.cursor) + ".BMP";
    const int bar_row = static_cast<int>(step.cursor - step.top) + 4;
    EXPECT_EQ(t.Text(4, 3, 2 + static_cast<int>(top_name.size())), top_name);
    EXPECT_EQ(t.Text(bar_row, 3, 2 + static_cast<int>(bar_name.size())),
              bar_name);
    EXPECT_EQ(t.AttrMap(bar_row), ListRowMap("31"));
  }

  struct PageUp {
    std::size_t from, top, cursor_after, top_after;
  } const page_ups[] = {{40, 30, 25, 25},
                        {16, 1, 1, 1},
                        {15, 1, 1, 1},
                        {1, 1, 1, 1},
                        {8, 1, 1, 1}};
  // Cursor and top are set by hand, without drawing, to reach places the steps above do not. From
  // 40 the bar goes to 25, which also becomes the top; from 16 or less it stops at 1.
  for (const PageUp& p : page_ups) {
    state.cursor_index = p.from;
    state.top_index = p.top;
    Press(state, t, ui::kKeyPgUp);
    EXPECT_EQ(state.cursor_index, p.cursor_after) << "from " << p.from;
    EXPECT_EQ(state.top_index, p.top_after) << "from " << p.from;
  }
}

TEST(FileSelectorKeysTest, MarkingKeysWithDirectoriesPresent) {
  SelectorState state = ThreeDirsFiveFiles();
  TestConsole t;
  ShowSelector(state, t);
  // Reads the colour of each of the eight rows in column 10, inside the name column, as two hex
  // digits and a space. The first value is 31 throughout, as the bar stays on "..".
  const auto row_attrs = [&] {
    std::string attrs;
    for (int row = 4; row <= 11; ++row) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", t.Attr(10, row));
      attrs += hex;
      attrs += ' ';
    }
    return attrs;
  };
  Press(state, t, ui::kKeyPlus);
  EXPECT_EQ(t.Text(2, 41, 55), "Selected : 5   ");
  EXPECT_EQ(row_attrs(), "31 1B 1B 1E 1E 1E 1E 1E ");
  // Star turns each file's mark over, so after Plus it clears all five and when pressed again it
  // sets them. Directories are left out both times.
  Press(state, t, ui::kKeyStar);
  EXPECT_EQ(t.Text(2, 41, 55), "Selected : 0   ");
  EXPECT_EQ(row_attrs(), "31 1B 1B 1B 1B 1B 1B 1B ");
  Press(state, t, ui::kKeyStar);
  EXPECT_EQ(t.Text(2, 41, 55), "Selected : 5   ");
  EXPECT_EQ(row_attrs(), "31 1B 1B 1E 1E 1E 1E 1E ");
  Press(state, t, ui::kKeyMinus);
  EXPECT_EQ(t.Text(2, 41, 55), "Selected : 0   ");
  EXPECT_EQ(row_attrs(), "31 1B 1B 1B 1B 1B 1B 1B ");
  for (std::size_t position = 1; position <= state.list.EntryCount();
       ++position) {
    EXPECT_FALSE(state.list.At(position).IsMarked()) << position;
  }
}

// Keys that change nothing must draw nothing, so a scribbled cell survives.
TEST(FileSelectorKeysTest, KeysThatChangeNothingDrawNothing) {
  // The setup keys bring the bar to the place where the tested key has nothing to do. They may
  // draw, so the cells are scribbled on after them.
  struct Case {
    const char* label;
    std::vector<ui::KeyCode> setup;
    ui::KeyCode key;
  } const cases[] = {
      {"up on first entry", {}, ui::kKeyUp},
      {"down on last entry", {ui::kKeyEnd}, ui::kKeyDown},
      {"letter", {}, 'x'},
      {"tab", {}, '\t'},
      {"delete", {}, 0x5300},
      {"f1", {}, 0x3B00},
      {"f12", {}, 0x8600},
      {"alt+x", {}, 0x2D00},
      {"left", {}, ui::kKeyLeft},
      {"esc", {}, ui::kKeyEsc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SelectorState state = TypicalState();
    TestConsole t;
    ShowSelector(state, t);
    for (ui::KeyCode key : c.setup) Press(state, t, key);
    // One mark lies in an empty list row and one in the title row, so drawing either part over
    // again would show.
    Scribble(t, 10, 12);
    Scribble(t, 30, 2);
    const std::vector<std::string> before = ScreenRows(t);
    Press(state, t, c.key);
    EXPECT_EQ(ScreenRows(t), before);
  }
}

TEST(FileSelectorKeysTest, MovesThatRedrawEvenWithoutChange) {
  for (ui::KeyCode key :
       {ui::kKeyHome, ui::kKeyEnd, ui::kKeyPgUp, ui::kKeyPgDn}) {
    // With one entry none of these keys can move the bar, yet each draws the list again, which
    // wipes the mark on the blank row 12.
    SelectorState state = StateWith({File("ONLY.BMP")});
    TestConsole t;
    ShowSelector(state, t);
    Scribble(t, 10, 12);
    Press(state, t, key);
    EXPECT_EQ(t.Text(12, 10, 10), " ") << key;
    EXPECT_EQ(state.cursor_index, 1u);
    EXPECT_EQ(t.AttrMap(4), ListRowMap("31"));
  }
}

TEST(FileSelectorKeysTest, EscClearsMarksWithoutRedrawing) {
  SelectorState state = TypicalState();
  // A count other than 0 is set beforehand, so the check after Esc shows a real reset.
  state.handed_out_count = 3;
  TestConsole t;
  ShowSelector(state, t);
  Press(state, t, ui::kKeyPlus);
  bool ended = false;
  Press(state, t, ui::kKeyEsc, &ended);
  EXPECT_TRUE(ended);
  EXPECT_EQ(state.list.MarkedCount(), 0u);
  EXPECT_EQ(state.handed_out_count, 0u);
  for (std::size_t position = 1; position <= state.list.EntryCount();
       ++position) {
    EXPECT_FALSE(state.list.At(position).IsMarked()) << position;
  }
  // The screen still shows the marks and the old count.
  EXPECT_EQ(t.Text(2, 41, 55), "Selected : 2   ");
  // A.BMP keeps its marked colour on the screen although its mark is gone from the list: after Esc
  // the state and the screen differ until something draws again.
  EXPECT_EQ(t.AttrMap(6), ListRowMap("1E"));
}

TEST(FileSelectorEmptyTest, EmptyListReturnsAtOnceAndDrawsNothing) {
  // This list counts as built although it is empty. A list that is not yet built would be read
  // from the current directory instead.
  SelectorState state = StateWith({});
  TestConsole t;
  // Colour, queue and name all start out different from what is expected. The run must reset the
  // attribute to 0x07, leave Enter unread and empty the name, even though it draws nothing.
  t.console.SetBackground(4);
  t.keys.Add(ui::kKeyEnter);
  std::string chosen = "y.z";
  EXPECT_EQ(RunFileSelector(state, t.console, "*.bmp", chosen), 0u);
  EXPECT_EQ(t.keys.Waits(), 0);
  EXPECT_EQ(t.console.Screen().Attribute(), 0x07);
  EXPECT_TRUE(chosen.empty());
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(t.Row(row), std::string(80, ' '));
    EXPECT_EQ(t.AttrMap(row), AttrRun("07", 80));
  }
}

// A list that became empty after the frame was drawn: the title shows 0,
// every row is blank and none is highlighted, and no key but Esc does
// anything visible.
TEST(FileSelectorEmptyTest, EmptyListUnderTheFrame) {
  SelectorState state = StateWith({});
  TestConsole t;
  // Draws directly, because RunFileSelector returns before drawing when the list is empty.
  ShowSelector(state, t);
  EXPECT_EQ(t.Text(2, 25, 40), "Items : 0       ");
  for (int row = 4; row <= 19; ++row) {
    EXPECT_EQ(t.Row(row), kBlankRow);
    EXPECT_EQ(t.AttrMap(row), AttrRun("1B", 80));
  }
  const std::vector<std::string> before = ScreenRows(t);
  for (ui::KeyCode key :
       {ui::kKeyUp, ui::kKeyDown, ui::kKeyHome, ui::kKeyEnd, ui::kKeyPgUp,
        ui::kKeyPgDn, ui::kKeyInsert, ui::kKeyPlus, ui::kKeyMinus, ui::kKeyStar,
        ui::kKeyEnter, ui::kKeySpace}) {
    // Enter and Space are among these keys: with no entry under the bar they must choose nothing
    // and must not end the selector.
    bool ended = true;
    Press(state, t, key, &ended);
    EXPECT_FALSE(ended) << key;
    EXPECT_EQ(ScreenRows(t), before) << key;
    EXPECT_EQ(state.list.MarkedCount(), 0u);
  }
  bool ended = false;
  Press(state, t, ui::kKeyEsc, &ended);
  EXPECT_TRUE(ended);
}

TEST(FileSelectorTest, EveryCallStartsAfresh) {
  SelectorState state = Numbered(40);
  // Leftovers of an earlier call: a bar and page far down, a mark and a count of files handed out.
  state.cursor_index = 30;
  state.top_index = 20;
  state.list.ToggleMark(5);
  state.handed_out_count = 2;
  TestConsole t;
  t.keys.Add(ui::kKeyEsc);
  std::string chosen;
  RunFileSelector(state, t.console, "*.bmp", chosen);
  EXPECT_EQ(state.cursor_index, 1u);
  EXPECT_EQ(state.top_index, 1u);
  EXPECT_EQ(state.handed_out_count, 0u);
  EXPECT_FALSE(state.list.At(5).IsMarked());
  EXPECT_EQ(state.list.MarkedCount(), 0u);
  // Esc clears marks too, but draws nothing. A 0 in the title therefore shows that the old mark
  // was gone before the first drawing.
  EXPECT_EQ(t.Text(2, 41, 55), "Selected : 0   ");
  EXPECT_EQ(t.AttrMap(4), ListRowMap("31"));
}

// Tests that walk real directories; each starts in a fresh temporary
// directory and goes back to where it was.
class FileSelectorDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old directory is saved as an absolute path before the change, so TearDown can return
    // even when a test has removed the directory it stands in. TearDown runs before the members
    // are destroyed, so the process has left the temporary directory by the time root_ goes.
    old_cwd_ = fs::current_path();
    fs::current_path(root_.path());
  }
  void TearDown() override { fs::current_path(old_cwd_); }

  fs::path Root() const { return root_.path(); }
  static void MakeFile(const fs::path& path, std::size_t size = 6206) {
    // The stream is a temporary and closes at the end of the statement, so the file has its full
    // size when a scan follows. The content is zero bytes, as the selector tests look at names and
    // sizes only.
    std::ofstream(path, std::ios::binary) << std::string(size, '\0');
  }
  std::string Cwd() const { return fs::current_path().string(); }

  // Lists whatever the current directory holds at the time of the call, so a test creates its
  // files and changes directory first.
  SelectorState Scanned() {
    SelectorState state;
    state.list_rows = 16;
    ScanDirectory(state, "*.bmp");
    return state;
  }

  testing::TempDir root_;
  fs::path old_cwd_;
};

TEST_F(FileSelectorDirTest, EnterOnAFileWithoutMarksChoosesIt) {
  fs::create_directory(Root() / "OLD");
  MakeFile(Root() / "A.BMP");
  MakeFile(Root() / "B.BMP");
  // The list is not built yet, so the run reads the current directory itself: "..", OLD, A.BMP,
  // B.BMP. End therefore stands on B.BMP.
  SelectorState state;
  state.list_rows = 16;
  TestConsole t;
  t.keys.Add({ui::kKeyEnd, ui::kKeyEnter});
  std::string chosen;
  EXPECT_EQ(RunFileSelector(state, t.console, "*.bmp", chosen), 1u);
  EXPECT_EQ(chosen, "B.BMP");
  EXPECT_EQ(state.handed_out_count, 1u);
  // A single file needs no queue, and choosing it by the bar does not mark it.
  EXPECT_FALSE(state.queue_position.has_value());
  EXPECT_FALSE(state.list.At(state.cursor_index).IsMarked());
  // The bar still stands on the chosen entry and the colours are reset.
  EXPECT_EQ(t.AttrMap(4 + static_cast<int>(state.cursor_index) - 1),
            ListRowMap("31"));
  EXPECT_EQ(t.console.Screen().Attribute(), 0x07);
}

TEST_F(FileSelectorDirTest, EnterWithMarksChoosesTheFirstMarkedFile) {
  for (const char* name : {"A.BMP", "B.BMP", "C.BMP", "D.BMP", "E.BMP"}) {
    MakeFile(Root() / name);
  }
  struct Case {
    const char* label;
    std::vector<ui::KeyCode> keys;
    std::size_t marked;
    const char* first;
    bool queue;
  } const cases[] = {
      // "..", then A..E at positions 2-6. Mark C and E, Enter on D.
      {"two marked, bar elsewhere",
       {ui::kKeyDown, ui::kKeyDown, ui::kKeyDown, ui::kKeyInsert, ui::kKeyDown,
        ui::kKeyInsert, ui::kKeyUp, ui::kKeyEnter},
       2,
       "C",
       true},
      // Exactly one marked (D), Enter on A: D is the one file.
      {"one marked",
       {ui::kKeyEnd, ui::kKeyUp, ui::kKeyInsert, ui::kKeyHome, ui::kKeyDown,
        ui::kKeySpace},
       1,
       "D",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SelectorState state;
    state.list_rows = 16;
    TestConsole t;
    for (ui::KeyCode key : c.keys) t.keys.Add(key);
    std::string chosen;
    EXPECT_EQ(RunFileSelector(state, t.console, "*.bmp", chosen), c.marked);
    // The run must have taken every queued key, so it ended on the Enter or Space at the end and
    // not earlier.
    EXPECT_EQ(t.keys.Remaining(), 0u);
    // The first marked file in list order is chosen, not the one under the bar. With C and E
    // marked and the bar on D the result is C.BMP; with D alone marked and the bar on A it is
    // D.BMP.
    EXPECT_EQ(chosen, std::string(c.first) + ".BMP");
    // The return value counts all the files to be handled, but just the first has been handed out
    // so far. With two marked, the queue position is set for the rest.
    EXPECT_EQ(state.handed_out_count, 1u);
    EXPECT_EQ(state.queue_position.has_value(), c.queue);
    FreeDirList(state);
  }
}

TEST_F(FileSelectorDirTest, EnterOnADirectoryWhileFilesAreMarked) {
  fs::create_directory(Root() / "SUB");
  MakeFile(Root() / "A.BMP");
  MakeFile(Root() / "B.BMP");
  MakeFile(Root() / "SUB" / "INNER.BMP");
  SelectorState state;
  state.list_rows = 16;
  TestConsole t;
  // "..", SUB, A.BMP, B.BMP: mark both files, go to SUB and enter it.
  t.keys.Add({ui::kKeyPlus, ui::kKeyDown, ui::kKeyEnter, ui::kKeyEsc});
  std::string chosen;
  EXPECT_EQ(RunFileSelector(state, t.console, "*.bmp", chosen), 0u);
  // Entering a directory changes the current directory of the whole process, and the marks of the
  // old list are dropped with it.
  EXPECT_EQ(Cwd(), (Root() / "SUB").string());
  EXPECT_EQ(state.list.MarkedCount(), 0u);
  ASSERT_EQ(state.list.EntryCount(), 2u);
  EXPECT_EQ(state.list.At(2).name, "INNER.BMP");
  EXPECT_EQ(t.Text(2, 25, 55), "Items : 2       Selected : 0   ");
  EXPECT_EQ(t.Text(5, 3, 11), "INNER.BMP");
  // Row 6 held A.BMP in the old list, so it must be blanked now that the new list has two entries.
  EXPECT_EQ(t.Row(6), kBlankRow);
  EXPECT_EQ(t.AttrMap(4), ListRowMap("31"));
  EXPECT_EQ(t.AttrMap(5), ListRowMap("1B"));
}

TEST_F(FileSelectorDirTest, TitleShowsNoDigitOfTheOldCount) {
  fs::create_directory(Root() / "BIG");
  // With ".." the old title reads "Items : 120". A one-digit count written over it must also blank
  // the cells of the other two digits.
  for (int i = 0; i < 119; ++i) {
    MakeFile(Root() / "BIG" / ("F" + std::to_string(1000 + i) + ".BMP"), 1);
  }
  for (int i = 0; i < 6; ++i) {
    MakeFile(Root() / ("S" + std::to_string(i) + ".BMP"), 1);
  }
  fs::current_path(Root() / "BIG");
  SelectorState state;
  state.list_rows = 16;
  TestConsole t;
  // ".." and 119 files; the bar is on ".." at the start, and Enter goes up to
  // "..", BIG and 6 files.
  t.keys.Add({ui::kKeyEnter, ui::kKeyEsc});
  std::string chosen;
  RunFileSelector(state, t.console, "*.bmp", chosen);
  EXPECT_EQ(t.Text(2, 25, 40), "Items : 8       ");
  EXPECT_EQ(state.list.EntryCount(), 8u);
  EXPECT_EQ(t.Text(5, 3, 5), "BIG");
}

// Counts of six digits and more are longer than the three blanks after
// them: going from 100,004 entries (100,002 marked) to a list of 3 used to
// leave "Items : 3   04" and "Selected : 0   02".
TEST(FileSelectorTest, TitleShowsNoDigitOfAnOldCountOfSixDigits) {
  SelectorState state = Numbered(100'004);
  TestConsole t;
  ShowSelector(state, t);
  // Marks all 100,004 files; turning two of them back gives 100,002, so both numbers in the title
  // have six digits and differ.
  state.list.MarkAllFiles();
  state.list.ToggleMark(1);
  state.list.ToggleMark(2);
  DrawList(state, t.console);
  ASSERT_EQ(t.Text(2, 25, 70),
            "Items : 100004  Selected : 100002" + std::string(13, ' '));
  // The marks go with the old list. Cursor and top still stand at 1, which is valid for three
  // entries, so the list can be drawn at once.
  state.list = KnownList({File("A.BMP"), File("B.BMP"), File("C.BMP")});
  DrawList(state, t.console);
  EXPECT_EQ(
      t.Row(2),
      "║ Select file :         Items : 3       Selected : 0                 "
      "          ║");
}

TEST_F(FileSelectorDirTest, ADirectoryThatCannotBeEnteredChangesNothing) {
  fs::create_directory(Root() / "GONE");
  MakeFile(Root() / "A.BMP");
  SelectorState state = Scanned();
  TestConsole t;
  ShowSelector(state, t);
  // The list is "..", GONE, A.BMP. The keys go to GONE, to A.BMP, mark it, and return to GONE, so
  // that a mark and a moved bar are there to be lost.
  Press(state, t, ui::kKeyDown);
  Press(state, t, ui::kKeyEnd);
  Press(state, t, ui::kKeyInsert);
  Press(state, t, ui::kKeyUp);
  // Removed after the scan, so its row is still listed and Enter tries to go there.
  fs::remove(Root() / "GONE");
  Scribble(t, 10, 12);
  const std::vector<std::string> before = ScreenRows(t);
  bool ended = true;
  Press(state, t, ui::kKeyEnter, &ended);
  EXPECT_FALSE(ended);
  EXPECT_EQ(ScreenRows(t), before);
  EXPECT_EQ(Cwd(), Root().string());
  EXPECT_EQ(state.list.MarkedCount(), 1u);
  EXPECT_EQ(state.cursor_index, 2u);
  FreeDirList(state);
}

// The user stands in a directory that is removed while it is shown: ".."
// still takes them back up.
TEST_F(FileSelectorDirTest, RemovedCurrentDirectoryStillLeadsUp) {
  fs::create_directory(Root() / "SUB");
  MakeFile(Root() / "A.BMP");
  fs::current_path(Root() / "SUB");
  SelectorState state = Scanned();
  ASSERT_GE(state.list.EntryCount(), 1u);
  ASSERT_EQ(state.list.At(1).name, "..");
  // The process still stands in SUB. Linux lets an empty current directory be removed, and its
  // path then leads nowhere.
  fs::remove(Root() / "SUB");
  TestConsole t;
  ShowSelector(state, t);
  // The bar is on the first entry, which is "..".
  Press(state, t, ui::kKeyEnter);
  EXPECT_EQ(Cwd(), Root().string());
  ASSERT_EQ(state.list.EntryCount(), 2u);
  EXPECT_EQ(state.list.At(2).name, "A.BMP");

  // A fresh listing of a removed directory still offers "..".
  fs::create_directory(Root() / "SUB2");
  fs::current_path(Root() / "SUB2");
  fs::remove(Root() / "SUB2");
  // The list must be freed first, as a scan leaves a list that is already built untouched and
  // would show the old entries.
  FreeDirList(state);
  ScanDirectory(state, "*.bmp");
  ASSERT_EQ(state.list.EntryCount(), 1u);
  EXPECT_EQ(state.list.At(1).name, "..");
  FreeDirList(state);
}

// A file removed after the listing but before its row was first shown keeps
// its row, with the columns blank; the rows around it show theirs.
TEST_F(FileSelectorDirTest, AFileGoneBeforeItsRowIsShownShowsBlankColumns) {
  for (int i = 10; i < 40; ++i) {
    MakeFile(Root() / ("F" + std::to_string(i) + ".BMP"));
  }
  SelectorState state = Scanned();
  TestConsole t;
  ShowSelector(state, t);
  // "..", then F10 to F39: F30 is entry 22, on the second page.
  fs::remove(Root() / "F30.BMP");
  // The first page showed entries 1 to 16, so the columns of entry 22 have not been asked for yet.
  // The first Page Down moves the bar to 16 on the same page; the second moves it to 31, with the
  // top at 16.
  Press(state, t, ui::kKeyPgDn);
  Press(state, t, ui::kKeyPgDn);
  ASSERT_EQ(state.top_index, 16u);
  EXPECT_EQ(state.list.EntryCount(), 31u);
  // Entry 22 is on row 22 - 16 + 4 = 10.
  EXPECT_EQ(t.Row(10),
            "║ F30.BMP                                        │          │    "
            "      │       ║");
  EXPECT_EQ(t.Text(9, 50, 61), "│      6206│");
  EXPECT_EQ(t.Text(11, 50, 61), "│      6206│");
  FreeDirList(state);
}

}  // namespace
}  // namespace morvane::selector
