/*
 * Runs the file list on the console: it draws the frame and the rows, then turns each key into a
 * move, a change of marks, a change of directory or a choice. The list, the bar, the top row and
 * the hand-out count travel in the SelectorState that the functions share. RunFileSelector resets
 * that state, draws, and calls HandleSelectorKey until it returns true. The frame is drawn once
 * and DrawList writes inside it, so DrawFrame has to come first.
 */
#include "selector/file_selector.hpp"

#include <algorithm>
#include <string>

#include "platform/paths.hpp"
#include "selector/dir_listing.hpp"
#include "selector/list_moves.hpp"
#include "selector/marked_queue.hpp"
#include "text/display_text.hpp"
#include "text/io_status.hpp"
#include "text/pc_colours.hpp"

namespace morvane::selector {
namespace {

constexpr std::string_view kColumnLine = "\u2502";

// The pieces are UTF-8 strings of several bytes for the line characters, so they are appended
// whole; std::string's own fill repeats a single char.
std::string Repeat(std::string_view piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// The 78 fill pieces and the two edges make a row of 80 cells.
std::string BorderRow(std::string_view left, std::string_view fill,
                      std::string_view right) {
  return std::string(left) + Repeat(fill, 78) + std::string(right);
}

void Write(text::Console& console, std::string_view text) {
  console.WriteText(text);
  text::CheckIo(console.Io());
}

void WriteNumber(text::Console& console, std::size_t number) {
  console.WriteNumber(static_cast<std::int64_t>(number));
  text::CheckIo(console.Io());
}

// The blanks after a count written from column `from`: three, and as many
// more as reach column `up_to`, so that no digit of a longer count shown
// before stays (counts of 100,000 and more are longer than three blanks
// cover).
void WriteBlanksAfterNumber(text::Console& console, std::size_t number,
                            int from, int up_to) {
  // `end` is the column just after the last digit. For the item count 12, written from 33, it is
  // 35, and six blanks fill columns 35 to 40, stopping before the text at 41.
  const int end = from + static_cast<int>(std::to_string(number).size());
  Write(console,
        std::string(static_cast<std::size_t>(std::max(3, up_to - end)), ' '));
}

// The selector's attributes: 0x1B for the frame and the ordinary rows,
// 0x31 for the bar, and the foreground yellow for marked rows (0x1E, 0x3E).
void SetListColours(text::Console& console) {
  console.SetBackground(text::kBlue);
  console.SetForeground(text::kLightCyan);
}

void SetBarColours(text::Console& console) {
  // The console keeps three bits of the background, so 11 gives cyan.
  console.SetBackground(text::kLightCyan);
  console.SetForeground(text::kBlue);
}

int ListRowsOnScreen(const SelectorState& state) {
  return static_cast<int>(state.list_rows);
}

// The move function sees only the counts and the view and returns the new view. That view is
// stored before any redraw, because DrawList reads it from the state.
void ApplyMove(SelectorState& state, text::Console& console,
               MoveOutcome (*move)(std::size_t, std::size_t, ListView)) {
  const MoveOutcome outcome =
      move(state.list.EntryCount(), state.list_rows,
           ListView{state.cursor_index, state.top_index});
  state.cursor_index = outcome.view.cursor_index;
  state.top_index = outcome.view.top_index;
  if (outcome.redraw) DrawList(state, console);
}

// Enter or Space: open the directory under the bar, or make the choice.
bool OpenOrChoose(SelectorState& state, text::Console& console,
                  std::string_view mask, std::string& chosen_name) {
  // An empty list leaves the bar at 1 with no entry under it, and the key then does nothing.
  if (state.cursor_index < 1 || state.cursor_index > state.list.EntryCount()) {
    return false;
  }
  // The entry is a view into the list, so it must not be used once FreeDirList has run.
  const DirEntry entry = state.list.At(state.cursor_index);
  if (entry.IsDirectory()) {
    // A directory that cannot be entered changes nothing and says nothing.
    if (!platform::SetCurrentDirectory(std::string(entry.name))) return false;
    // ScanDirectory returns at once while a list is built, so without this the rows of the old
    // directory would stay. The marks go with the old list.
    FreeDirList(state);
    ScanDirectory(state, mask);
    // The old position could lie beyond the end of the new list.
    state.cursor_index = 1;
    state.top_index = 1;
    state.handed_out_count = 0;
    DrawList(state, console);
    return false;
  }
  HandOutFirstChosenFile(state, chosen_name);
  return true;
}

}  // namespace

// The pieces have fixed widths, so rows line up without measuring: the name is fitted to
// kNameCells, and the columns arrive already padded.
std::string EntryRowText(const DirEntry& entry, const EntryColumns& columns) {
  std::string row =
      text::FitToCells(text::ShowableText(entry.name), kNameCells);
  row += kColumnLine;
  row += columns.size_or_type;
  row += kColumnLine;
  row += columns.date;
  row += kColumnLine;
  row += columns.time;
  return row;
}

std::string BlankRowText() {
  // The separators are kept, so the column lines run on through rows without an entry.
  std::string row(kNameCells, ' ');
  row += kColumnLine;
  row += std::string(10, ' ');
  row += kColumnLine;
  row += std::string(10, ' ');
  row += kColumnLine;
  row += std::string(7, ' ');
  return row;
}

void DrawFrame(const SelectorState& state, text::Console& console) {
  SetListColours(console);
  const int rows = ListRowsOnScreen(state);
  console.MoveCursor(1, 1);
  Write(console, BorderRow("\u2554", "\u2550", "\u2557"));
  console.MoveCursor(1, 2);
  Write(console, BorderRow("\u2551", " ", "\u2551"));
  console.MoveCursor(1, 3);
  Write(console, BorderRow("\u2551", "\u2500", "\u2551"));
  const std::string side = BorderRow("\u2551", " ", "\u2551");
  // The list starts at screen row 4, below the top edge, the heading and the rule. With 20 list
  // rows the sides run from 4 to 23 and the bottom edge is at 24.
  for (int row = 4; row <= rows + 3; ++row) {
    console.MoveCursor(1, row);
    Write(console, side);
  }
  console.MoveCursor(1, rows + 4);
  Write(console, BorderRow("\u255A", "\u2550", "\u255D"));
}

void DrawList(const SelectorState& state, text::Console& console) {
  console.HideCursor();
  SetListColours(console);
  console.MoveCursor(3, 2);
  Write(console, "Select file :");
  console.MoveCursor(25, 2);
  Write(console, "Items : ");
  WriteNumber(console, state.list.EntryCount());
  WriteBlanksAfterNumber(console, state.list.EntryCount(), 33, 41);

  const std::size_t count = state.list.EntryCount();
  const std::string blank = BlankRowText();
  for (int r = 0; r < ListRowsOnScreen(state); ++r) {
    // With top_index 5, screen row 4 shows position 5 and the next row position 6. Positions past
    // the end are written as blanks, which wipes rows left by a longer list.
    const std::size_t position = state.top_index + static_cast<std::size_t>(r);
    if (position >= 1 && position <= count) {
      const DirEntry entry = state.list.At(position);
      if (position == state.cursor_index) {
        SetBarColours(console);
      } else {
        SetListColours(console);
      }
      // Only the foreground changes, so a marked row under the bar keeps the bar's background.
      if (entry.IsMarked()) console.SetForeground(text::kYellow);
      console.MoveCursor(3, r + 4);
      Write(console, EntryRowText(entry, state.list.Columns(position)));
    } else {
      SetListColours(console);
      console.MoveCursor(3, r + 4);
      Write(console, blank);
    }
  }

  SetListColours(console);
  // Written after the item count, because the blanks behind a count of seven digits reach columns
  // 41 and 42, where this text begins.
  console.MoveCursor(41, 2);
  Write(console, "Selected : ");
  WriteNumber(console, state.list.MarkedCount());
  WriteBlanksAfterNumber(console, state.list.MarkedCount(), 52, 79);
}

// Returns true when the selector is to end: on Esc, or on Enter or Space over a file. Other keys
// return false, including those it does not know.
bool HandleSelectorKey(SelectorState& state, text::Console& console,
                       std::string_view mask, ui::KeyCode key,
                       std::string& chosen_name) {
  switch (key) {
    case ui::kKeyEnter:
    case ui::kKeySpace:
      return OpenOrChoose(state, console, mask, chosen_name);
    case ui::kKeyEsc:
      // Clearing both the marks and the hand-out count drops what had been chosen; chosen_name is
      // not touched, so it keeps the empty text RunFileSelector gave it.
      state.list.ClearMarks();
      state.handed_out_count = 0;
      return true;
    case ui::kKeyStar:
      state.list.InvertMarks();
      DrawList(state, console);
      return false;
    case ui::kKeyPlus:
      state.list.MarkAllFiles();
      DrawList(state, console);
      return false;
    case ui::kKeyMinus:
      state.list.ClearMarks();
      DrawList(state, console);
      return false;
    case ui::kKeyHome:
      ApplyMove(state, console, MoveFirst);
      return false;
    case ui::kKeyUp:
      ApplyMove(state, console, MoveUp);
      return false;
    case ui::kKeyPgUp:
      ApplyMove(state, console, MovePageUp);
      return false;
    case ui::kKeyEnd:
      ApplyMove(state, console, MoveLast);
      return false;
    case ui::kKeyDown:
      ApplyMove(state, console, MoveDown);
      return false;
    case ui::kKeyPgDn:
      ApplyMove(state, console, MovePageDown);
      return false;
    case ui::kKeyInsert:
      state.list.ToggleMark(state.cursor_index);
      // The mark is drawn before the move because ApplyMove redraws only when the move asks for
      // it; otherwise a mark set where the bar cannot go further would not show.
      DrawList(state, console);
      ApplyMove(state, console, MoveDown);
      return false;
    default:
      return false;
  }
}

std::size_t RunFileSelector(SelectorState& state, text::Console& console,
                            std::string_view mask, std::string& chosen_name) {
  // The selector's own copy: the caller's text need not outlive the
  // directory changes that rescan with it.
  const std::string own_mask(mask);
  chosen_name.clear();
  state.cursor_index = 1;
  state.top_index = 1;
  state.handed_out_count = 0;
  SetListColours(console);

  // A list that is already built is used again without reading the directory, so files added since
  // do not appear; only its marks are dropped.
  if (!state.list.IsBuilt()) {
    ScanDirectory(state, own_mask);
  } else {
    state.list.ClearMarks();
  }

  // With no entries nothing is drawn and no key is awaited; the call goes straight to its end.
  if (state.list.EntryCount() != 0) {
    DrawFrame(state, console);
    DrawList(state, console);
    // The work is done in the condition: each pass waits for one key and handles it, so the body
    // is empty.
    while (!HandleSelectorKey(state, console, own_mask, ui::WaitKey(console),
                              chosen_name)) {
    }
  }
  // Reached with or without entries, so the selector's colours set above do not remain for later
  // output.
  console.SetBackground(text::kBlack);
  console.SetForeground(text::kLightGrey);
  return ChosenCount(state);
}

}  // namespace morvane::selector
