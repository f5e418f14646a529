#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace morvane::preview {

// A picture of dots, each set or clear, of any size: rows top first, each
// row packed eight dots a byte, the leftmost in the top bit.
class DotGrid {
 public:
  DotGrid() = default;
  // Every dot clear. A side below 0 counts as 0.
  DotGrid(int width, int height);
  // Rows of ceil(width / 8) bytes in that packed form, as many as `height`
  // needs; the bits past the width are ignored.
  DotGrid(int width, int height, std::span<const std::uint8_t> packed_rows);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  // `x` and `y` inside the grid.
  bool At(int x, int y) const {
    return (bits_[Index(x, y)] & (0x80 >> (x % 8))) != 0;
  }
  void Set(int x, int y) {
    bits_[Index(x, y)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  }

  // The grid reduced `factor` times (1 or more): each dot stands for a
  // square of `factor` x `factor` dots and is set when any of them is; a
  // square cut by the edge counts what lies inside.
  DotGrid Reduced(int factor) const;

  // Row `y` in the packed form; the bits past the width are always clear.
  std::span<const std::uint8_t> Row(int y) const {
    return std::span(bits_).subspan(Index(0, y), row_bytes_);
  }

  bool operator==(const DotGrid&) const = default;

 private:
  // Reduced(2), a byte at a time.
  DotGrid Halved() const;

  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * row_bytes_ +
           static_cast<std::size_t>(x / 8);
  }

  int width_ = 0;
  int height_ = 0;
  std::size_t row_bytes_ = 0;
  std::vector<std::uint8_t> bits_;
};

// The characters a dot grid is drawn in: braille, 2 x 4 dots a cell, or the
// upper and lower half blocks, 1 x 2 dots a cell.
enum class DotGlyphs { kBraille, kHalfBlocks };

// The cells a grid takes in `glyphs`; a part cell at the right or bottom
// edge counts whole, its missing dots clear.
int DotCellColumns(int width, DotGlyphs glyphs);
int DotCellRows(int height, DotGlyphs glyphs);

// The character of the cell at column `cell_x`, row `cell_y` (from 0):
// U+2800 to U+28FF in braille; a space, U+2580, U+2584 or U+2588 in half
// blocks.
char32_t DotCell(const DotGrid& dots, DotGlyphs glyphs, int cell_x, int cell_y);

// How a cell's dots lie: some set and some clear, or all one way. A part
// cell at an edge has its missing dots clear, so it is never all set.
enum class DotFill { kMixed, kAllSet, kAllClear };

// The fill of a cell from its character (as DotCell gives it): braille's
// blank and its eight dots, and the space and full block of half blocks.
DotFill FillOfDotCell(char32_t cell);

// Appends the UTF-8 of cell row `cell_y`, every cell of it, to `text`.
void AppendDotRow(const DotGrid& dots, DotGlyphs glyphs, int cell_y,
                  std::string& text);

// The same with each cell whose dots are all set or all clear as a space,
// for a cell drawn in its colours, where the one colour fills the cell
// solid (the glyph of all dots leaves gaps between them, and a blank
// braille cell may show faint dots); `fills` is made each cell's fill.
void AppendDotRowWithSolidBlanks(const DotGrid& dots, DotGlyphs glyphs,
                                 int cell_y, std::string& text,
                                 std::vector<DotFill>& fills);

}  // namespace morvane::preview
