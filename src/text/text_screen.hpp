#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::text {

// Bits 0-3 foreground (0-15), bits 4-6 background (0-7), bit 7 blink, with the
// PC text palette: 0 black, 1 blue, 3 cyan, 7 light grey, 11 light cyan,
// 12 light red, 14 yellow, 15 white.
using TextAttribute = std::uint8_t;

// A cell's own colours for a picture, beside its attribute, which terminals
// without such colours show instead: 0 for none; otherwise bit 7 set, the
// foreground in bits 0-2 and the background in bits 3-5 (each bit 0 blue,
// bit 1 red, bit 2 green, as the Spectrum numbers its colours) and bit 6 for
// the bright half of both (text/picture_colours.hpp).
using PictureColours = std::uint8_t;
inline constexpr PictureColours kNoPictureColours = 0;

// The UTF-8 of one cell: a character and the combining marks on it, at most
// kCapacity bytes (five characters of up to four bytes), kept in the cell
// itself. A screen is thousands of cells, copied and compared on every
// frame: without a heap block each cell is a few bytes that copy at once.
class Glyph {
 public:
  static constexpr std::size_t kCapacity = 20;

  constexpr Glyph() = default;
  // Implicit, so that a cell can be given its text as `glyph = " "`.
  // NOLINTNEXTLINE(google-explicit-constructor)
  constexpr Glyph(std::string_view text) { assign(text); }
  // NOLINTNEXTLINE(google-explicit-constructor)
  constexpr Glyph(const char* text) : Glyph(std::string_view(text)) {}

  // Keeps `text`, or as many of its whole characters as fit.
  constexpr void assign(std::string_view text) {
    size_ = 0;
    Append(text);
  }
  // Adds `text` after the glyph's bytes, or as many of its whole characters
  // as fit.
  constexpr void Append(std::string_view text) {
    std::size_t length = std::min(text.size(), kCapacity - size_);
    // Cut before a continuation byte, never inside a character.
    while (length > 0 && length < text.size() &&
           (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
      --length;
    }
    for (std::size_t i = 0; i < length; ++i) bytes_[size_ + i] = text[i];
    size_ = static_cast<std::uint8_t>(size_ + length);
  }

  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr const char* data() const { return bytes_; }
  constexpr const char* begin() const { return bytes_; }
  constexpr const char* end() const { return bytes_ + size_; }
  constexpr char operator[](std::size_t i) const { return bytes_[i]; }
  constexpr char& operator[](std::size_t i) { return bytes_[i]; }
  // Implicit, so that a glyph compares and prints as its text.
  // NOLINTNEXTLINE(google-explicit-constructor)
  constexpr operator std::string_view() const { return {bytes_, size_}; }

  friend constexpr bool operator==(const Glyph& a, std::string_view b) {
    return std::string_view(a) == b;
  }
  friend std::ostream& operator<<(std::ostream& out, const Glyph& glyph);

 private:
  char bytes_[kCapacity] = {};
  std::uint8_t size_ = 0;
};

// One character cell. `glyph` is the UTF-8 of one character with any
// combining marks that follow it; a wide character fills its own cell and
// leaves the next one with `wide_tail` set and an empty glyph. Aligned to 24
// bytes, a cell copies as two moves; an odd size takes several, and clearing
// and redrawing copy cells by the thousand (bench/text_screen_bench).
// The picture colours take the byte that was padding.
struct alignas(8) Cell {
  Glyph glyph{" "};
  TextAttribute attribute = 0x07;
  bool wide_tail = false;
  PictureColours picture = kNoPictureColours;

  bool operator==(const Cell& other) const {
    return attribute == other.attribute && wide_tail == other.wide_tail &&
           picture == other.picture && SameGlyph(other.glyph);
  }
  // Cells are compared by the thousand on every frame and nearly all glyphs
  // are one byte: the size and the first byte settle most comparisons
  // without a call to memcmp.
  bool SameGlyph(std::string_view other) const {
    return glyph.size() == other.size() &&
           (glyph.empty() ||
            (glyph[0] == other[0] &&
             std::string_view(glyph).substr(1) == other.substr(1)));
  }
};

// The virtual PC text screen: a grid of cells, an output window, one cursor
// and the current attribute. Coordinates are 1-based and inclusive; cursor
// positions are relative to the window. This is plain data: nothing here
// talks to a terminal.
class TextScreen {
 public:
  TextScreen(int columns, int rows);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  const Cell& At(int column, int row) const;  // screen coordinates

  // The window's corners in screen coordinates.
  int WindowLeft() const { return left_; }
  int WindowTop() const { return top_; }
  int WindowRight() const { return right_; }
  int WindowBottom() const { return bottom_; }
  // The cursor, relative to the window.
  int CursorColumn() const { return x_; }
  int CursorRow() const { return y_; }
  bool CursorHidden() const { return cursor_hidden_; }
  TextAttribute Attribute() const { return attribute_; }

  void SetTextWindow(int left, int top, int right, int bottom);
  void MoveCursor(int column, int row);
  void SetForeground(int colour);
  void SetBackground(int colour);
  void SetAttribute(TextAttribute attribute) { attribute_ = attribute; }
  void ClearWindow();
  // Gives the cell at `column`, `row` (screen coordinates) its own colours
  // for a picture; text written over it later takes them away.
  void SetPictureColours(int column, int row, PictureColours colours);
  void HideCursor() { cursor_hidden_ = true; }
  void ShowCursor() { cursor_hidden_ = false; }

  // Writes UTF-8 text at the cursor by the console's rules: U+0007 rings the
  // bell, U+0008, U+000A and U+000D move the cursor, every other character is
  // stored as a glyph (control characters as their PC glyphs); the cursor
  // wraps at the window's right edge and the window scrolls at its bottom.
  // Invalid UTF-8 shows as U+FFFD.
  void WriteText(std::string_view utf8);
  void WriteNumber(std::int64_t number);
  void WriteLineEnd();

  // Bells rung since the last call; the terminal backend sounds them.
  int TakeBells();

  // Whether a cell of `row` may have changed since the screen was made or
  // since the last ForgetChanges(): the terminal backend compares and sends
  // only those rows. Writing a cell with the glyph and attribute it already
  // holds changes nothing; scrolling marks every row of the window.
  bool RowChanged(int row) const;
  // Called once the screen has been presented: no row counts as changed.
  void ForgetChanges();
  // A number no other screen of this process has, nor has had: a copy, or a
  // screen assigned to, gets a new one. A display that keeps what it showed
  // may trust RowChanged() only for the screen it presented last, and tells
  // it by this number; an address can be reused by a new screen.
  std::uint64_t Generation() const { return generation_.value; }

  // A row as text (glyphs joined, wide tails skipped), and as one attribute
  // byte per cell: for tests and screenshots.
  std::string RowText(int row) const;
  std::vector<TextAttribute> RowAttributes(int row) const;
  std::vector<PictureColours> RowPictureColours(int row) const;

 private:
  Cell& CellAt(int column, int row);
  void MarkRowChanged(int row) { row_changed_[row - 1] = true; }
  void PutCharacter(char32_t ch);
  void PutPrintableAscii(std::string_view text);
  void StoreGlyph(std::string_view glyph);
  void AttachToPreviousCell(char32_t mark);
  void AdvanceCursor(int cells);
  void ScrollWhileBelowWindow();
  void ScrollWindowUp();
  void ReleaseCell(int column, int row);
  void SplitWidePairsAtWindowEdges();

  // Copied or assigned, it takes a fresh number, so that a screen's changed
  // rows always refer to what was presented under its own number.
  struct GenerationNumber {
    GenerationNumber();
    GenerationNumber(const GenerationNumber&) : GenerationNumber() {}
    GenerationNumber& operator=(const GenerationNumber&);
    std::uint64_t value;
  };

  GenerationNumber generation_;
  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  std::vector<bool> row_changed_;
  int left_ = 1, top_ = 1, right_, bottom_;
  int x_ = 1, y_ = 1;
  TextAttribute attribute_ = 0x07;
  bool cursor_hidden_ = false;
  int bells_ = 0;
};

}  // namespace morvane::text
