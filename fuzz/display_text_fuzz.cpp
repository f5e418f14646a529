// Fuzzes the way a name's bytes become screen cells: ShowableText, CellWidth
// and FitToCells, and writing through the virtual screen. The input is the
// name's bytes.
//
// Invariants: showable text is valid UTF-8 without C0, DEL or C1 characters
// and without a leading mark, keeps valid control-free text as it is, and is
// its own showable text; FitToCells gives exactly the cells asked for, a
// prefix of the text and then spaces; written to a window wide enough,
// showable text moves the cursor along its row by its CellWidth and rings no
// bell; any bytes written to a window leave only control-free glyphs, and
// nothing outside the window.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "strict_utf8.hpp"
#include "text/display_text.hpp"
#include "text/text_screen.hpp"
#include "text/utf8.hpp"

namespace morvane::text {
namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "display text invariant broken: %s\n", what);
  std::abort();
}

bool ShowableCharacters(const std::vector<char32_t>& characters) {
  return std::none_of(characters.begin(), characters.end(), [](char32_t c) {
    return IsControl(c) || CharWidth(c) < 0;
  });
}

void CheckShowable(std::string_view bytes, const std::string& showable) {
  const auto characters = StrictDecode(showable);
  Require(characters.has_value(), "showable text is valid UTF-8");
  Require(ShowableCharacters(*characters),
          "showable text has no control or width-less character");
  Require(characters->empty() || CharWidth(characters->front()) > 0,
          "showable text never begins with a mark");
  Require(ShowableText(showable) == showable,
          "showable text is its own showable text");
  const auto original = StrictDecode(bytes);
  if (original && ShowableCharacters(*original) &&
      (original->empty() || CharWidth(original->front()) > 0)) {
    Require(showable == bytes, "valid control-free text is kept as it is");
  }
}

void CheckFit(const std::string& showable, int width, int cells) {
  const std::string fitted = FitToCells(showable, cells);
  Require(CellWidth(fitted) == cells, "FitToCells gives exactly that width");
  // What follows the longest common start of the two is padding.
  const auto in_fitted = std::mismatch(showable.begin(), showable.end(),
                                       fitted.begin(), fitted.end())
                             .second;
  Require(std::all_of(in_fitted, fitted.end(), [](char c) { return c == ' '; }),
          "a fitted text is a start of the text, then spaces");
  const auto characters = StrictDecode(fitted);
  Require(characters && ShowableCharacters(*characters),
          "a fitted text stays showable");
  if (cells >= width) {
    Require(fitted.compare(0, showable.size(), showable) == 0,
            "text that fits is kept whole");
  }
}

// Writes text on row 1 of a one-row-high window that leaves a column free on
// both sides of the screen, and checks that only the cursor's column moved.
void CheckWrittenOnOneRow(std::string_view text, int cells, int start) {
  const int window_width = start + cells;  // one column to spare
  TextScreen screen(window_width + 2, 3);
  screen.SetTextWindow(2, 2, window_width + 1, 2);
  screen.MoveCursor(start, 1);
  screen.WriteText(text);
  Require(screen.CursorRow() == 1, "text that fits keeps to its row");
  Require(screen.CursorColumn() == start + cells,
          "the cursor moves by the text's cell width");
  Require(screen.TakeBells() == 0, "showable text rings no bell");
  const Cell blank;
  for (int column = 1; column <= window_width + 2; ++column) {
    Require(screen.At(column, 1) == blank && screen.At(column, 3) == blank,
            "nothing is written above or below the window");
  }
  Require(screen.At(1, 2) == blank && screen.At(window_width + 2, 2) == blank,
          "nothing is written beside the window");
}

// Any bytes, controls included, through a small window: the cells hold only
// showable glyphs, wide pairs stay whole, the rest of the screen is untouched.
void CheckWrittenRaw(std::string_view bytes) {
  constexpr int kColumns = 12, kRows = 5;
  TextScreen screen(kColumns, kRows);
  screen.SetTextWindow(3, 2, 9, 4);
  screen.WriteText(bytes);
  const Cell blank;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      const bool inside = column >= 3 && column <= 9 && row >= 2 && row <= 4;
      if (!inside) {
        Require(cell == blank, "nothing is written outside the window");
        continue;
      }
      if (cell.wide_tail) {
        Require(cell.glyph.empty() && column > 3, "a wide tail is empty");
        const Cell& head = screen.At(column - 1, row);
        Require(!head.wide_tail && GlyphWidth(head.glyph) == 2,
                "a wide tail follows its wide character");
        continue;
      }
      const auto characters = StrictDecode(cell.glyph);
      Require(characters && !characters->empty(), "a cell holds a character");
      Require(std::none_of(characters->begin(), characters->end(), IsControl),
              "no control character is stored in a cell");
      Require(CharWidth(characters->front()) > 0,
              "a cell begins with a spacing character");
      if (GlyphWidth(cell.glyph) == 2) {
        Require(column < 9 && screen.At(column + 1, row).wide_tail,
                "a wide character has its tail inside the window");
      }
    }
  }
  Require(screen.CursorColumn() >= 1 && screen.CursorColumn() <= 7 &&
              screen.CursorRow() >= 1 && screen.CursorRow() <= 3,
          "the cursor stays inside the window");
}

}  // namespace
}  // namespace morvane::text

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace morvane::text;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string showable = ShowableText(bytes);
  CheckShowable(bytes, showable);

  const int width = CellWidth(showable);
  // Cut to nothing, to one cell, to a list column, just short of the whole
  // text and padded past it.
  for (const int cells : {0, 1, 47, std::max(width - 1, 0), width + 1}) {
    CheckFit(showable, width, cells);
  }
  // The cursor may start anywhere along the row.
  const int start = size > 0 ? 1 + data[0] % 8 : 1;
  CheckWrittenOnOneRow(showable, width, start);
  CheckWrittenOnOneRow(FitToCells(showable, 47), 47, start);

  CheckWrittenRaw(bytes);
  // Text that is not showable must still be measured and cut safely.
  static_cast<void>(CellWidth(bytes));
  static_cast<void>(FitToCells(bytes, 5));
  return 0;
}
