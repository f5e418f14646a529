#include "preview/dot_grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "text/utf8.hpp"

namespace morvane::preview {
namespace {

// A grid from rows of '#' (set) and '.' (clear).
DotGrid GridOf(const std::vector<std::string>& rows) {
  DotGrid grid(rows.empty() ? 0 : static_cast<int>(rows[0].size()),
               static_cast<int>(rows.size()));
  for (int y = 0; y < grid.height(); ++y) {
    for (int x = 0; x < grid.width(); ++x) {
      if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] ==
          '#') {
        grid.Set(x, y);
      }
    }
  }
  return grid;
}

std::vector<std::string> RowsOf(const DotGrid& grid) {
  std::vector<std::string> rows;
  for (int y = 0; y < grid.height(); ++y) {
    std::string row;
    for (int x = 0; x < grid.width(); ++x) row += grid.At(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(DotGridTest, PackedRowsAreReadLeftmostDotInTheTopBit) {
  // Ten dots a row take two bytes; the six bits past the width are dropped,
  // so the grid equals one built dot by dot.
  const std::vector<std::uint8_t> packed = {0x81, 0xFF, 0x40, 0x3F};
  const DotGrid grid(10, 2, packed);
  EXPECT_EQ(RowsOf(grid),
            (std::vector<std::string>{"#......###", ".#........"}));
  EXPECT_EQ(grid, GridOf({"#......###", ".#........"}));
  // Rows the bytes do not reach stay clear.
  EXPECT_EQ(RowsOf(DotGrid(3, 2, std::vector<std::uint8_t>{0xE0})),
            (std::vector<std::string>{"###", "..."}));
  EXPECT_TRUE(DotGrid(0, 5).empty());
  EXPECT_TRUE(DotGrid(-3, 5).empty());
}

TEST(DotGridTest, AReducedDotIsSetWhenAnyDotOfItsSquareIs) {
  struct Case {
    std::vector<std::string> grid;
    int factor;
    std::vector<std::string> reduced;
  };
  const Case kCases[] = {
      {{"#...", "....", "....", "...#"}, 2, {"#.", ".#"}},
      {{"....", ".#..", "....", "...."}, 2, {"#.", ".."}},
      {{"#...", "....", "....", "...#"}, 4, {"#"}},
      {{"....", "....", "....", "...."}, 4, {"."}},
      // A square cut by the edge counts the dots inside it.
      {{".....", ".....", "....#"}, 2, {"...", "..#"}},
      {{"#.#", "..."}, 1, {"#.#", "..."}},
      {{"#........", ".........", "........#"}, 2, {"#....", "....#"}},
      {{"................#"}, 2, {"........#"}},
      {{"......#", "...#...", ".......", "#......"}, 3, {".##", "#.."}},
      {{"..........", "..........", "..........", "..........", "..........",
        "..........", "..........", "..........", "..........", ".........#"},
       8,
       {"..", ".#"}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(RowsOf(GridOf(c.grid).Reduced(c.factor)), c.reduced)
        << c.grid[0] << " by " << c.factor;
  }
}

TEST(DotGridTest, AReducedGridMatchesItsSquaresOnRandomGrids) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const int width = static_cast<int>(random() % 40) + 1;
    const int height = static_cast<int>(random() % 40) + 1;
    const int factor = static_cast<int>(random() % 8) + 1;
    // Sparse and dense grids both.
    const unsigned density = random() % 16 + 1;
    DotGrid grid(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (random() % 16 < density) grid.Set(x, y);
      }
    }
    const DotGrid reduced = grid.Reduced(factor);
    ASSERT_EQ(reduced.width(), (width + factor - 1) / factor);
    ASSERT_EQ(reduced.height(), (height + factor - 1) / factor);
    for (int ry = 0; ry < reduced.height(); ++ry) {
      for (int rx = 0; rx < reduced.width(); ++rx) {
        bool any = false;
        for (int y = ry * factor; y < std::min(height, (ry + 1) * factor);
             ++y) {
          for (int x = rx * factor; x < std::min(width, (rx + 1) * factor);
               ++x) {
            any = any || grid.At(x, y);
          }
        }
        ASSERT_EQ(reduced.At(rx, ry), any)
            << width << " x " << height << " by " << factor << " at " << rx
            << "," << ry;
      }
    }
    // Nothing is set past the width, so equal dots compare equal.
    DotGrid copy(reduced.width(), reduced.height());
    for (int y = 0; y < reduced.height(); ++y) {
      for (int x = 0; x < reduced.width(); ++x) {
        if (reduced.At(x, y)) copy.Set(x, y);
      }
    }
    ASSERT_EQ(copy, reduced) << width << " x " << height << " by " << factor;
  }
}

TEST(DotGridTest, CellsOfBrailleAndHalfBlocksWithPartCellsAtTheEdges) {
  EXPECT_EQ(DotCellColumns(256, DotGlyphs::kBraille), 128);
  EXPECT_EQ(DotCellRows(192, DotGlyphs::kBraille), 48);
  EXPECT_EQ(DotCellColumns(5, DotGlyphs::kBraille), 3);
  EXPECT_EQ(DotCellRows(5, DotGlyphs::kBraille), 2);
  EXPECT_EQ(DotCellColumns(5, DotGlyphs::kHalfBlocks), 5);
  EXPECT_EQ(DotCellRows(5, DotGlyphs::kHalfBlocks), 3);
  EXPECT_EQ(DotCellColumns(0, DotGlyphs::kBraille), 0);

  // Three dots by five: the right column and the bottom row of cells hold
  // what lies inside the grid, the rest of their dots clear.
  const DotGrid grid = GridOf({"#.#", ".#.", "..#", "#..", "###"});
  struct Case {
    DotGlyphs glyphs;
    int cell_x, cell_y;
    char32_t expected;
  };
  const Case kCases[] = {
      // The left cell's dots (0,0), (1,1) and (0,3): bits 0x01, 0x10, 0x40.
      {DotGlyphs::kBraille, 0, 0, U'\u2851'},
      // The right cell has only its left column: (2,0) and (2,2).
      {DotGlyphs::kBraille, 1, 0, U'\u2805'},
      {DotGlyphs::kBraille, 0, 1, U'\u2809'},
      {DotGlyphs::kBraille, 1, 1, U'\u2801'},
      {DotGlyphs::kHalfBlocks, 0, 0, U'\u2580'},
      {DotGlyphs::kHalfBlocks, 1, 0, U'\u2584'},
      {DotGlyphs::kHalfBlocks, 2, 1, U'\u2580'},
      {DotGlyphs::kHalfBlocks, 1, 1, U' '},
      {DotGlyphs::kHalfBlocks, 0, 1, U'\u2584'},
      // The bottom row has only its top half.
      {DotGlyphs::kHalfBlocks, 1, 2, U'\u2580'},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(DotCell(grid, c.glyphs, c.cell_x, c.cell_y), c.expected)
        << (c.glyphs == DotGlyphs::kBraille ? "braille " : "half blocks ")
        << c.cell_x << "," << c.cell_y;
  }

  std::string row = "x";
  AppendDotRow(GridOf({"##..#", "##..#"}), DotGlyphs::kHalfBlocks, 0, row);
  EXPECT_EQ(row, "x\u2588\u2588  \u2588");
}

// A cell drawn in its colours: all set or all clear is a space, and says
// which; a part cell at the edge has its missing dots clear, so is never
// all set however full it is inside the grid.
TEST(DotGridTest, CellsOfOneFillAreBlanksThatSayWhichFill) {
  struct Case {
    DotGlyphs glyphs;
    std::vector<std::string> grid;
    std::string text;
    std::vector<DotFill> fills;
  };
  const Case kCases[] = {
      // Full, empty, mixed; the third cell has only its left column.
      {DotGlyphs::kBraille,
       {"##..#", "##..#", "##..#", "##.##"},
       " \u2880\u2847",
       {DotFill::kAllSet, DotFill::kMixed, DotFill::kMixed}},
      {DotGlyphs::kBraille,
       {"##..", "##..", "##..", "##.."},
       "  ",
       {DotFill::kAllSet, DotFill::kAllClear}},
      // Three rows: the bottom cell row has its lower half missing.
      {DotGlyphs::kHalfBlocks,
       {"#.#", "#..", "##."},
       "  \u2580",
       {DotFill::kAllSet, DotFill::kAllClear, DotFill::kMixed}},
  };
  for (const Case& c : kCases) {
    const DotGrid grid = GridOf(c.grid);
    std::string text = "x";
    std::vector<DotFill> fills = {DotFill::kMixed};
    AppendDotRowWithSolidBlanks(grid, c.glyphs, 0, text, fills);
    EXPECT_EQ(text, "x" + c.text) << c.grid[0];
    EXPECT_EQ(fills, c.fills) << c.grid[0];
  }
  std::string text;
  std::vector<DotFill> fills;
  AppendDotRowWithSolidBlanks(GridOf({"##", "##", "##"}),
                              DotGlyphs::kHalfBlocks, 1, text, fills);
  EXPECT_EQ(text, "\u2580\u2580");
  EXPECT_EQ(fills, (std::vector<DotFill>{DotFill::kMixed, DotFill::kMixed}));

  EXPECT_EQ(FillOfDotCell(U'\u28FF'), DotFill::kAllSet);
  EXPECT_EQ(FillOfDotCell(U'\u2800'), DotFill::kAllClear);
  EXPECT_EQ(FillOfDotCell(U'\u2588'), DotFill::kAllSet);
  EXPECT_EQ(FillOfDotCell(U' '), DotFill::kAllClear);
  EXPECT_EQ(FillOfDotCell(U'\u2584'), DotFill::kMixed);
  EXPECT_EQ(FillOfDotCell(U'\u28FE'), DotFill::kMixed);
}

}  // namespace
}  // namespace morvane::preview
