#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/curses_screen.hpp"
#include "platform/terminal_capabilities.hpp"
#include "text/picture_colours.hpp"
#include "text/text_screen.hpp"

namespace morvane::platform {

// The frame output: the program's screen shown at the terminal's top-left
// corner and the side area beside it, sending only the cells that changed,
// or a one-line notice while the terminal is smaller than the layout.
//
// One damage record: the copy of the frame last shown, compared cell by
// cell with each new screen (only the rows the screen marks changed, when
// it is the screen shown last); ncurses then sends the cells it was given.
class FrameOutput {
 public:
  FrameOutput(TerminalScreen& screen, const Capabilities& capabilities,
              int layout_rows);

  // Shows `screen` (its first 80 columns and layout rows).
  void Present(const text::TextScreen& screen);
  // Shows the side area's screen, when it has the area's size now and the
  // frame is shown.
  void PresentSide(const text::TextScreen& side);
  // The components of the side area's picture colours; until they are
  // given, its cells are shown in their attributes alone.
  void SetPicturePalette(const text::PicturePalette& palette);
  // Draws everything again, at the terminal's size now: after a resize or a
  // suspend, when the terminal's screen is lost.
  void RedrawAll();

  // The side area's size now; none while the notice is shown.
  int SideColumns() const;
  int SideRows() const;
  // Whether the terminal shows the notice that it is too small instead of
  // the frame: keys are then read and dropped, as the user cannot see what
  // they would act on.
  bool NoticeShown() const { return notice_shown_; }

 private:
  void Draw();
  void DrawCell(int column, int row, const text::Cell& cell);
  void DrawCellWithLook(int column, int row, const text::Cell& cell,
                        const CellLook& look);
  // Whether a cell of the side area is sent in 24-bit colours beside
  // ncurses.
  bool SentDirect(const text::Cell& cell) const;
  void DrawFrameCell(std::size_t index);
  void DrawAsciiRun(std::size_t index, std::size_t count);
  void DrawFrameCells(const std::vector<std::size_t>& indices,
                      std::size_t visible_cells);
  void NoteBrokenWidePair(std::size_t index);
  void ClearBrokenWideCharacters(std::size_t visible_cells);
  bool TooSmall() const;
  void ShowSizeNotice();
  // `placeholder_shown`: ncurses's screen holds the 24-bit placeholder
  // there already.
  void DrawSideCell(int column, int row, bool placeholder_shown = false);
  void RedrawSide();
  void PlaceCursor(int visible_rows);

  TerminalScreen& screen_;
  PcPalette palette_;
  // The richest colours the terminal takes, and the form the side area's
  // picture colours are shown in: none until their palette is given.
  ColourForm colour_form_;
  ColourForm picture_form_ = ColourForm::kNone;
  text::PicturePalette picture_palette_{};
  bool utf8_;
  int layout_rows_;

  // The last screen the program presented, kept so that it can be shown
  // again after a resize or a suspend.
  std::vector<text::Cell> frame_;
  int cursor_column_ = 1;  // screen coordinates
  int cursor_row_ = 1;
  bool cursor_hidden_ = true;
  bool have_frame_ = false;

  // The generation of the screen presented last, whose rows not marked
  // changed since then need no comparing (0: none yet); and the frame's
  // cells that changed since the last draw, in row order.
  std::uint64_t last_presented_ = 0;
  std::vector<std::size_t> changed_cells_;
  // The first cells of wide characters on the terminal that a change since
  // the last draw breaks apart, in the frame's indexes.
  std::vector<std::size_t> broken_wide_heads_;

  // Whether the terminal shows the frame as it was at the last draw, and
  // the cursor it was drawn with; invalid after a resize, a suspend or the
  // notice, when everything is drawn again.
  bool shown_valid_ = false;
  int shown_cursor_column_ = 0;
  int shown_cursor_row_ = 0;
  bool shown_cursor_hidden_ = true;
  bool notice_shown_ = false;

  // The area beside the 80 columns: what the terminal shows there, with the
  // size the area had when it was drawn; empty once the area was cleared.
  int side_columns_ = 0;
  int side_rows_ = 0;
  std::vector<text::Cell> side_frame_;
};

}  // namespace morvane::platform
