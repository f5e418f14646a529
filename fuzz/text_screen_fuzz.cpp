// Fuzzes the virtual screen with a stream of operations read from the input:
// text windows (valid or not), cursor moves, writes of arbitrary bytes,
// clears, colours, line ends and numbers, in any order. After every
// operation the screen must be sound: each wide character has its tail and
// each tail its wide character, every cell holds a control-free glyph that
// begins with a spacing character, the cursor lies inside the window, an
// invalid window or cursor move changes nothing, bells are counted exactly,
// and no cell away from the window changes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "strict_utf8.hpp"
#include "text/text_screen.hpp"
#include "text/utf8.hpp"

namespace morvane::text {
namespace {

constexpr int kColumns = 20;
constexpr int kRows = 6;

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "text screen invariant broken: %s\n", what);
  std::abort();
}

// Reads the operation stream; past its end every byte reads as 0.
class OperationReader {
 public:
  explicit OperationReader(std::span<const std::uint8_t> bytes)
      : bytes_(bytes) {}
  bool AtEnd() const { return position_ >= bytes_.size(); }
  int Byte() { return AtEnd() ? 0 : bytes_[position_++]; }
  std::string_view Text(std::size_t length) {
    const std::size_t start = std::min(position_, bytes_.size());
    const std::size_t taken = std::min(length, bytes_.size() - start);
    position_ = start + taken;
    return {reinterpret_cast<const char*>(bytes_.data()) + start, taken};
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// The checks are left without coverage instrumentation: they are not what is
// explored, and its comparison hooks would spend most of each run on them.
[[clang::no_sanitize("coverage")]] void CheckCells(const TextScreen& screen) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      if (cell.wide_tail) {
        Require(cell.glyph.empty() && column > 1, "a wide tail is empty");
        const Cell& head = screen.At(column - 1, row);
        Require(!head.wide_tail && GlyphWidth(head.glyph) == 2,
                "a wide tail follows its wide character");
        continue;
      }
      Require(!cell.glyph.empty(), "a cell holds a character");
      bool control = false;
      Require(
          StrictDecode(cell.glyph,
                       [&](char32_t c) { control = control || IsControl(c); }),
          "a cell holds valid UTF-8");
      Require(!control, "no control character is stored in a cell");
      // Only a glyph that is not plain ASCII can be wide or a lone mark.
      const bool ascii = static_cast<unsigned char>(cell.glyph[0]) < 0x80;
      Require(ascii || GlyphWidth(cell.glyph) > 0,
              "a cell begins with a spacing character");
      if (ascii) continue;
      if (GlyphWidth(cell.glyph) == 2) {
        Require(column < kColumns && screen.At(column + 1, row).wide_tail,
                "a wide character has its tail");
      }
    }
  }
}

struct Window {
  int left, top, right, bottom;
  bool operator==(const Window&) const = default;
};

Window WindowOf(const TextScreen& screen) {
  return {screen.WindowLeft(), screen.WindowTop(), screen.WindowRight(),
          screen.WindowBottom()};
}

// Only cells inside the window may change, and those just beside it, where
// half of a wide character that straddles the window's edge is blanked.
[[clang::no_sanitize("coverage")]] void CheckOutsideUnchanged(
    const Window& window, const TextScreen& before, const TextScreen& screen) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const bool near_window = row >= window.top && row <= window.bottom &&
                               column >= window.left - 1 &&
                               column <= window.right + 1;
      if (near_window) continue;
      Require(screen.At(column, row) == before.At(column, row),
              "no cell away from the window changes");
    }
  }
}

int BellsIn(std::string_view text) {
  int bells = 0;
  for (std::size_t i = 0; i < text.size();) {
    const DecodedChar decoded = DecodeUtf8(text, i);
    if (decoded.character == 7) ++bells;
    i += decoded.length;
  }
  return bells;
}

void ApplyOne(OperationReader& reader, TextScreen& screen) {
  const Window window = WindowOf(screen);
  switch (reader.Byte() % 7) {
    case 0: {
      // Corners from -1 to kColumns + 1 (or kRows + 1): some are invalid.
      const int left = reader.Byte() % (kColumns + 3) - 1;
      const int top = reader.Byte() % (kRows + 3) - 1;
      const int right = reader.Byte() % (kColumns + 3) - 1;
      const int bottom = reader.Byte() % (kRows + 3) - 1;
      const bool valid = left >= 1 && top >= 1 && right <= kColumns &&
                         bottom <= kRows && left <= right && top <= bottom;
      const int column = screen.CursorColumn(), row = screen.CursorRow();
      screen.SetTextWindow(left, top, right, bottom);
      if (valid) {
        Require(WindowOf(screen) == Window{left, top, right, bottom},
                "a valid window is taken");
        Require(screen.CursorColumn() == 1 && screen.CursorRow() == 1,
                "a new window puts the cursor home");
      } else {
        Require(WindowOf(screen) == window && screen.CursorColumn() == column &&
                    screen.CursorRow() == row,
                "an invalid window changes nothing");
      }
      return;
    }
    case 1: {
      const int column = reader.Byte() % (kColumns + 2);
      const int row = reader.Byte() % (kRows + 2);
      const bool valid = column >= 1 && row >= 1 &&
                         column <= window.right - window.left + 1 &&
                         row <= window.bottom - window.top + 1;
      const int old_column = screen.CursorColumn(),
                old_row = screen.CursorRow();
      screen.MoveCursor(column, row);
      Require(valid
                  ? screen.CursorColumn() == column && screen.CursorRow() == row
                  : screen.CursorColumn() == old_column &&
                        screen.CursorRow() == old_row,
              "the cursor moves only inside the window");
      return;
    }
    case 2:
    case 3: {
      const std::string_view text =
          reader.Text(static_cast<std::size_t>(reader.Byte() % 24));
      screen.WriteText(text);
      Require(screen.TakeBells() == BellsIn(text), "each bell is counted");
      return;
    }
    case 4:
      screen.ClearWindow();
      Require(screen.CursorColumn() == 1 && screen.CursorRow() == 1,
              "a clear puts the cursor home");
      return;
    case 5: {
      const int colour = reader.Byte();
      if (colour % 2 == 0) {
        screen.SetForeground(colour / 2 % 16);
      } else {
        screen.SetBackground(colour / 2 % 8);
      }
      return;
    }
    default:
      if (reader.Byte() % 2 == 0) {
        screen.WriteLineEnd();
      } else {
        screen.WriteNumber(static_cast<std::int8_t>(reader.Byte()) * 1000003);
      }
      Require(screen.TakeBells() == 0, "a number or line end rings no bell");
      return;
  }
}

}  // namespace
}  // namespace morvane::text

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace morvane::text;
  TextScreen screen(kColumns, kRows);
  OperationReader reader(std::span(data, size));
  while (!reader.AtEnd()) {
    const TextScreen before = screen;
    ApplyOne(reader, screen);
    CheckCells(screen);
    CheckOutsideUnchanged(WindowOf(before), before, screen);
    Require(screen.CursorColumn() >= 1 &&
                screen.CursorColumn() <=
                    screen.WindowRight() - screen.WindowLeft() + 1 &&
                screen.CursorRow() >= 1 &&
                screen.CursorRow() <=
                    screen.WindowBottom() - screen.WindowTop() + 1,
            "the cursor stays inside the window");
  }
  return 0;
}
