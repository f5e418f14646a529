#pragma once

#include "text/picture_colours.hpp"
#include "text/text_screen.hpp"

namespace morvane::text {

// The area right of the file list, drawn on a text screen of its own that
// the terminal shows from column 82 on (column 81 stays blank), on every row.
inline constexpr int kSideAreaFirstColumn = 82;

// The size of that area on a terminal of `columns` x `rows`; 0 columns when
// the terminal has none beyond the 80 the list takes and the one between.
constexpr int SideAreaColumns(int terminal_columns) {
  return terminal_columns >= kSideAreaFirstColumn
             ? terminal_columns - kSideAreaFirstColumn + 1
             : 0;
}

// The characters a terminal can show a picture in: braille, 2 x 4 dots a
// cell; the upper and lower half blocks, 1 x 2 dots a cell (the picture then
// takes the same cells at half the resolution again); or none.
enum class PreviewGlyphs { kBraille, kHalfBlocks, kNone };

// The area of a wide terminal beside the 80 columns the program lays out:
// a second screen shown from column 82 on, on every row, where the terminal
// has such columns. The main screen never depends on it.
class SideDisplay {
 public:
  virtual ~SideDisplay() = default;
  // The area's size now; 0 columns when there is none (80 to 81 columns, or
  // a terminal too small for the layout).
  virtual int SideColumns() = 0;
  virtual int SideRows() = 0;
  // The characters the terminal can show a picture in.
  virtual PreviewGlyphs SideGlyphs() = 0;
  // Whether it shows cells' picture colours; without them they show their
  // attributes alone.
  virtual bool SideColours() { return false; }
  // The components the cells' picture colours are shown in, given before
  // the area is first shown; until then the cells show their attributes
  // alone.
  virtual void SetPicturePalette(const PicturePalette& /*palette*/) {}
  // Shows `side`, sending only the cells that changed. A screen whose size
  // is not the area's now (the terminal was resized) is not shown.
  virtual void PresentSide(const TextScreen& side) = 0;
};

}  // namespace morvane::text
