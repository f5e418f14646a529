#include "platform/terminal_frame.hpp"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <string>
#include <string_view>

#include "text/ascii_fallback.hpp"
#include "text/cp437.hpp"
#include "text/side_display.hpp"
#include "text/utf8.hpp"

namespace morvane::platform {
namespace {

constexpr int kLayoutColumns = 80;

// The characters of a cell's glyph that a terminal cell can hold, each
// control character replaced by its glyph so that nothing from a cell can act
// on the terminal; a space for an empty glyph.
struct GlyphCharacters {
  explicit GlyphCharacters(std::string_view glyph) {
    for (std::size_t i = 0; i < glyph.size() && count < kCellCharacters;) {
      const text::DecodedChar decoded = text::DecodeUtf8(glyph, i);
      characters[count++] =
          static_cast<wchar_t>(text::ControlGlyph(decoded.character));
      i += decoded.length;
    }
    if (count == 0) characters[count++] = L' ';
  }

  wchar_t characters[kCellCharacters + 1] = {};
  std::size_t count = 0;
};

// A cell that can be part of a run: one printable ASCII character.
bool IsAsciiCell(const text::Cell& cell) {
  return cell.glyph.size() == 1 && text::IsPrintableAscii(cell.glyph[0]) &&
         !cell.wide_tail;
}

}  // namespace

FrameOutput::FrameOutput(TerminalScreen& screen,
                         const Capabilities& capabilities, int layout_rows)
    : screen_(screen),
      palette_(screen, capabilities.pc_colours, capabilities.pc_colour_form),
      colour_form_(capabilities.colour_form),
      utf8_(capabilities.utf8),
      layout_rows_(layout_rows),
      frame_(static_cast<std::size_t>(kLayoutColumns) * layout_rows,
             text::Cell{}) {}

void FrameOutput::DrawCell(int column, int row, const text::Cell& cell) {
  DrawCellWithLook(column, row, cell, palette_.LookOf(cell.attribute));
}

void FrameOutput::DrawCellWithLook(int column, int row, const text::Cell& cell,
                                   const CellLook& look) {
  const GlyphCharacters glyph(cell.glyph);
  const int y = row - 1;
  const int x = column - 1;
  if (utf8_) {
    screen_.PutCharacters(y, x, glyph.characters, look);
    return;
  }
  const auto first = static_cast<char32_t>(glyph.characters[0]);
  if (const char symbol = text::LineDrawingSymbol(first); symbol != '\0') {
    screen_.PutLineDrawing(y, x, symbol, look);
    return;
  }
  screen_.PutAscii(y, x, text::AsciiFallback(first), look);
}

// Draws the frame's cell at `index`; a wide character's tail is drawn from
// its first cell, which covers both.
void FrameOutput::DrawFrameCell(std::size_t index) {
  const int row = static_cast<int>(index / kLayoutColumns) + 1;
  const int column = static_cast<int>(index % kLayoutColumns) + 1;
  const bool tail = frame_[index].wide_tail && column > 1;
  DrawCell(tail ? column - 1 : column, row, frame_[index - (tail ? 1 : 0)]);
}

// Draws cells [index, index + count) of one row, all ASCII cells, in one
// call, and leaves the cursor where drawing them one by one would have: after
// the last, or at the start of the next row.
void FrameOutput::DrawAsciiRun(std::size_t index, std::size_t count) {
  RunCell run[kLayoutColumns];
  // A run mostly keeps one colour: its look is worked out once per change of
  // attribute.
  text::TextAttribute last_attribute = frame_[index].attribute;
  CellLook look = palette_.LookOf(last_attribute);
  for (std::size_t i = 0; i < count; ++i) {
    const text::Cell& cell = frame_[index + i];
    if (cell.attribute != last_attribute) {
      last_attribute = cell.attribute;
      look = palette_.LookOf(last_attribute);
    }
    run[i] = {static_cast<wchar_t>(cell.glyph[0]), look};
  }
  const int y = static_cast<int>(index / kLayoutColumns);
  const int x = static_cast<int>(index % kLayoutColumns);
  const int end = x + static_cast<int>(count);
  screen_.PutRun(y, x, std::span<const RunCell>(run, count));
  if (end < screen_.Columns()) {
    screen_.MoveCursor(y, end);
  } else if (y + 1 < screen_.Rows()) {
    screen_.MoveCursor(y + 1, 0);
  } else {
    screen_.MoveCursor(y, screen_.Columns() - 1);
  }
}

// Draws the frame's cells at `indices` (ascending) that lie in the first
// `visible_cells`: runs of ASCII cells side by side on a row at once, the
// others one by one.
void FrameOutput::DrawFrameCells(const std::vector<std::size_t>& indices,
                                 std::size_t visible_cells) {
  for (std::size_t k = 0; k < indices.size();) {
    const std::size_t index = indices[k];
    if (index >= visible_cells) break;
    if (!utf8_ || !IsAsciiCell(frame_[index])) {
      DrawFrameCell(index);
      ++k;
      continue;
    }
    std::size_t count = 1;
    while (k + count < indices.size() && indices[k + count] == index + count &&
           (index + count) % kLayoutColumns != 0 &&
           index + count < visible_cells &&
           IsAsciiCell(frame_[index + count])) {
      ++count;
    }
    DrawAsciiRun(index, count);
    k += count;
  }
}

// Called before the frame's cell at `index` takes a new content: when it
// holds half of a wide character, that character is on the terminal and is
// about to be broken apart.
void FrameOutput::NoteBrokenWidePair(std::size_t index) {
  const std::size_t column = index % kLayoutColumns;
  if (frame_[index].wide_tail && column > 0) {
    broken_wide_heads_.push_back(index - 1);
  } else if (column + 1 < kLayoutColumns && frame_[index + 1].wide_tail) {
    broken_wide_heads_.push_back(index);
  }
}

// Clears in ncurses's screen, as two narrow blanks, each wide character that
// the changes break apart, before any of the changed cells is drawn. Drawn
// over in place, the half left over stays marked as part of a wide
// character, and a run of cells drawn from there on is taken to start in
// the middle of one: ncurses blanks the cells back to its start, which is
// the character just drawn beside it. The blanks cost nothing on the wire:
// every cell they cover is drawn again.
void FrameOutput::ClearBrokenWideCharacters(std::size_t visible_cells) {
  const wchar_t space[2] = {L' ', L'\0'};
  for (const std::size_t head : broken_wide_heads_) {
    if (head + 1 >= visible_cells) continue;
    // The head first, then the half that ncurses marks as its extension.
    for (const std::size_t index : {head, head + 1}) {
      screen_.PutCharacters(static_cast<int>(index / kLayoutColumns),
                            static_cast<int>(index % kLayoutColumns), space,
                            CellLook{});
    }
  }
  broken_wide_heads_.clear();
}

bool FrameOutput::TooSmall() const {
  return screen_.Columns() < kLayoutColumns ||
         screen_.Rows() < layout_rows_ - 1;
}

namespace {

// The notice for a terminal smaller than the layout, on one line of the
// terminal's width: the longest form that fits.
std::string SizeNotice(int layout_rows, int columns, int rows) {
  const std::string needed =
      std::to_string(kLayoutColumns) + " x " + std::to_string(layout_rows - 1);
  const std::string size =
      std::to_string(columns) + " x " + std::to_string(rows);
  const std::string forms[] = {
      "Morvane needs a terminal of at least " + needed + "; this one is " +
          size + ".",
      "Needs at least " + needed + "; this is " + size + ".",
      "Needs " + needed + "; is " + size + ".",
      "Needs " + needed + ".",
  };
  for (const std::string& form : forms) {
    if (form.size() <= static_cast<std::size_t>(columns)) return form;
  }
  return forms[std::size(forms) - 1].substr(0,
                                            static_cast<std::size_t>(columns));
}

}  // namespace

void FrameOutput::ShowSizeNotice() {
  const std::string notice =
      SizeNotice(layout_rows_, screen_.Columns(), screen_.Rows());
  screen_.Erase();
  screen_.PutText(0, 0, notice);
  screen_.ShowCursor(false);
  shown_valid_ = false;
  notice_shown_ = true;
}

int FrameOutput::SideColumns() const {
  if (TooSmall()) return 0;
  return text::SideAreaColumns(screen_.Columns());
}

int FrameOutput::SideRows() const {
  return SideColumns() > 0 ? screen_.Rows() : 0;
}

bool FrameOutput::SentDirect(const text::Cell& cell) const {
  return picture_form_ == ColourForm::kDirect && utf8_ &&
         cell.picture != text::kNoPictureColours && !cell.wide_tail;
}

// Draws the side area's cell at column, row of the area; a wide
// character's tail is drawn from its first cell. A cell with picture
// colours has them where the terminal takes colours, and otherwise its
// attribute's.
void FrameOutput::DrawSideCell(int column, int row, bool placeholder_shown) {
  const std::size_t index =
      static_cast<std::size_t>(row - 1) * side_columns_ + column - 1;
  const bool tail = side_frame_[index].wide_tail && column > 1;
  const text::Cell& cell = side_frame_[index - (tail ? 1 : 0)];
  const int x = text::kSideAreaFirstColumn - 1 + column - (tail ? 1 : 0);
  if (cell.picture == text::kNoPictureColours ||
      picture_form_ == ColourForm::kNone) {
    DrawCell(x, row, cell);
    return;
  }
  if (!SentDirect(cell)) {
    const PcPalette::PictureLook picture =
        palette_.LookOfPicture(cell.picture, picture_form_);
    if (picture.blank) {
      text::Cell blank = cell;
      blank.glyph = " ";
      DrawCellWithLook(x, row, blank, picture.look);
    } else {
      DrawCellWithLook(x, row, cell, picture.look);
    }
    return;
  }
  if (!placeholder_shown) {
    screen_.PutCharacters(row - 1, x - 1, kDirectColourPlaceholder,
                          kDirectColourPlaceholderLook);
  }
  const GlyphCharacters glyph(cell.glyph);
  screen_.PutDirectColour(row - 1, x - 1, glyph.characters,
                          picture_palette_[static_cast<std::size_t>(
                              text::PictureForeground(cell.picture))],
                          picture_palette_[static_cast<std::size_t>(
                              text::PictureBackground(cell.picture))]);
}

// After the screen was cleared: the side area is shown again when the
// terminal kept its size, and is otherwise left blank for its owner to
// draw afresh at the new size.
void FrameOutput::RedrawSide() {
  if (side_columns_ != SideColumns() || side_rows_ != screen_.Rows()) {
    side_frame_.clear();
    side_columns_ = 0;
    side_rows_ = 0;
    return;
  }
  const text::Cell blank;
  for (int row = 1; row <= side_rows_; ++row) {
    for (int column = 1; column <= side_columns_; ++column) {
      const std::size_t index =
          static_cast<std::size_t>(row - 1) * side_columns_ + column - 1;
      if (!(side_frame_[index] == blank)) DrawSideCell(column, row);
    }
  }
}

// Puts the terminal's cursor back where the program's screen has it, after
// drawing beside the layout.
void FrameOutput::PlaceCursor(int visible_rows) {
  if (cursor_hidden_ || cursor_row_ > visible_rows) {
    screen_.ShowCursor(false);
  } else {
    screen_.MoveCursor(cursor_row_ - 1, cursor_column_ - 1);
    screen_.ShowCursor(true);
  }
}

// Shows the kept frame, sending only the cells that changed.
void FrameOutput::Draw() {
  if (!have_frame_) return;
  if (TooSmall()) {
    changed_cells_.clear();
    broken_wide_heads_.clear();
    ShowSizeNotice();
    RedrawSide();
    screen_.Update();
    return;
  }
  // An 80 x 24 terminal shows the layout without its last row.
  const int visible_rows = std::min(screen_.Rows(), layout_rows_);
  const std::size_t visible_cells =
      static_cast<std::size_t>(visible_rows) * kLayoutColumns;
  if (shown_valid_) {
    if (changed_cells_.empty() && cursor_hidden_ == shown_cursor_hidden_ &&
        cursor_column_ == shown_cursor_column_ &&
        cursor_row_ == shown_cursor_row_) {
      return;  // nothing to send
    }
    ClearBrokenWideCharacters(visible_cells);
    DrawFrameCells(changed_cells_, visible_cells);
  } else {
    broken_wide_heads_.clear();
    screen_.Erase();
    std::vector<std::size_t> every_cell(visible_cells);
    std::iota(every_cell.begin(), every_cell.end(), std::size_t{0});
    DrawFrameCells(every_cell, visible_cells);
    RedrawSide();
  }
  changed_cells_.clear();
  shown_valid_ = true;
  notice_shown_ = false;
  PlaceCursor(visible_rows);
  shown_cursor_hidden_ = cursor_hidden_;
  shown_cursor_column_ = cursor_column_;
  shown_cursor_row_ = cursor_row_;
  screen_.Update();
}

void FrameOutput::RedrawAll() {
  shown_valid_ = false;
  Draw();
}

void FrameOutput::Present(const text::TextScreen& screen) {
  const int rows = std::min(screen.Rows(), layout_rows_);
  const int layout_columns = std::min(screen.Columns(), kLayoutColumns);
  // Rows of the screen presented last that have not changed since hold what
  // the frame holds; any other screen is compared whole.
  const bool same_screen = screen.Generation() == last_presented_;
  for (int row = 1; row <= rows; ++row) {
    if (same_screen && !screen.RowChanged(row)) continue;
    for (int column = 1; column <= layout_columns; ++column) {
      const std::size_t index =
          static_cast<std::size_t>(row - 1) * kLayoutColumns + column - 1;
      if (const text::Cell& cell = screen.At(column, row);
          !(frame_[index] == cell)) {
        NoteBrokenWidePair(index);
        frame_[index] = cell;
        changed_cells_.push_back(index);
      }
    }
  }
  last_presented_ = screen.Generation();
  cursor_hidden_ = screen.CursorHidden();
  cursor_column_ = screen.WindowLeft() + screen.CursorColumn() - 1;
  cursor_row_ = screen.WindowTop() + screen.CursorRow() - 1;
  have_frame_ = true;
  Draw();
}

void FrameOutput::SetPicturePalette(const text::PicturePalette& palette) {
  picture_palette_ = palette;
  picture_form_ = colour_form_;
  palette_.SetPicturePalette(palette);
}

void FrameOutput::PresentSide(const text::TextScreen& side) {
  // Drawn only beside a layout that is shown, and only at the size the
  // area has now: a screen made before a resize would not fit it.
  if (!shown_valid_ || side.Columns() != SideColumns() ||
      side.Rows() != SideRows() || side.Columns() == 0) {
    return;
  }
  if (side_columns_ != side.Columns() || side_rows_ != side.Rows()) {
    // The area was cleared with the screen, and is blank.
    side_columns_ = side.Columns();
    side_rows_ = side.Rows();
    side_frame_.assign(static_cast<std::size_t>(side_columns_) * side_rows_,
                       text::Cell{});
  }
  bool drawn = false;
  for (int row = 1; row <= side_rows_; ++row) {
    // Where ncurses draws the placeholder of a 24-bit cell it may write it
    // over the placeholders beside it on the row to move the cursor: every
    // 24-bit cell of that row is sent again.
    bool placeholder_drawn = false;
    for (int column = 1; column <= side_columns_; ++column) {
      const std::size_t index =
          static_cast<std::size_t>(row - 1) * side_columns_ + column - 1;
      if (const text::Cell& cell = side.At(column, row);
          !(side_frame_[index] == cell)) {
        const bool was_direct = SentDirect(side_frame_[index]);
        placeholder_drawn =
            placeholder_drawn || (SentDirect(cell) && !was_direct);
        side_frame_[index] = cell;
        DrawSideCell(column, row, was_direct);
        drawn = true;
      }
    }
    if (!placeholder_drawn) continue;
    for (int column = 1; column <= side_columns_; ++column) {
      if (SentDirect(
              side_frame_[static_cast<std::size_t>(row - 1) * side_columns_ +
                          column - 1])) {
        DrawSideCell(column, row, true);
      }
    }
  }
  if (!drawn) return;
  PlaceCursor(std::min(screen_.Rows(), layout_rows_));
  screen_.Update();
}

}  // namespace morvane::platform
