#include "text/text_screen.hpp"

#include <algorithm>
#include <atomic>
#include <ostream>
#include <string>

#include "text/cp437.hpp"
#include "text/utf8.hpp"

namespace morvane::text {
namespace {

constexpr char32_t kBell = 7;
constexpr char32_t kBackspace = 8;
constexpr char32_t kLineFeed = 10;
constexpr char32_t kCarriageReturn = 13;
constexpr int kMaxCharactersPerCell = 5;
static_assert(sizeof(Cell) == 24, "a cell copies in two moves");
static_assert(kMaxCharactersPerCell * kMaxUtf8Length <= Glyph::kCapacity,
              "a cell's glyph holds its most characters");

std::uint64_t NextGeneration() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Glyph& glyph) {
  return out << std::string_view(glyph);
}

TextScreen::GenerationNumber::GenerationNumber() : value(NextGeneration()) {}

TextScreen::GenerationNumber& TextScreen::GenerationNumber::operator=(
    const GenerationNumber&) {
  value = NextGeneration();
  return *this;
}

TextScreen::TextScreen(int columns, int rows)
    : columns_(columns),
      rows_(rows),
      cells_(static_cast<std::size_t>(columns) * rows),
      row_changed_(static_cast<std::size_t>(rows), true),
      right_(columns),
      bottom_(rows) {}

const Cell& TextScreen::At(int column, int row) const {
  return cells_.at(static_cast<std::size_t>(row - 1) * columns_ + column - 1);
}

Cell& TextScreen::CellAt(int column, int row) {
  return cells_.at(static_cast<std::size_t>(row - 1) * columns_ + column - 1);
}

void TextScreen::SetTextWindow(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > columns_ || bottom > rows_ ||
      right < left || bottom < top) {
    return;
  }
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  x_ = 1;
  y_ = 1;
}

void TextScreen::MoveCursor(int column, int row) {
  if (column < 1 || column > right_ - left_ + 1 || row < 1 ||
      row > bottom_ - top_ + 1) {
    return;
  }
  x_ = column;
  y_ = row;
}

void TextScreen::SetForeground(int colour) {
  attribute_ =
      static_cast<TextAttribute>((colour & 0x8F) | (attribute_ & 0x70));
}

void TextScreen::SetBackground(int colour) {
  attribute_ =
      static_cast<TextAttribute>(((colour * 16) & 0x70) | (attribute_ & 0x8F));
}

void TextScreen::ClearWindow() {
  SplitWidePairsAtWindowEdges();
  const Cell blank{" ", attribute_, false};
  for (int row = top_; row <= bottom_; ++row) {
    for (int column = left_; column <= right_; ++column) {
      if (Cell& cell = CellAt(column, row); !(cell == blank)) {
        cell = blank;
        MarkRowChanged(row);
      }
    }
  }
  x_ = 1;
  y_ = 1;
}

void TextScreen::WriteText(std::string_view utf8) {
  std::size_t position = 0;
  while (position < utf8.size()) {
    // Most text is printable ASCII: one byte, one cell, no width to look up.
    if (const std::size_t ascii = PrintableAsciiLength(utf8.substr(position));
        ascii > 0) {
      PutPrintableAscii(utf8.substr(position, ascii));
      position += ascii;
      continue;
    }
    const DecodedChar decoded = DecodeUtf8(utf8, position);
    PutCharacter(decoded.character);
    position += decoded.length;
  }
}

void TextScreen::WriteNumber(std::int64_t number) {
  WriteText(std::to_string(number));
}

void TextScreen::WriteLineEnd() {
  PutCharacter(kCarriageReturn);
  PutCharacter(kLineFeed);
}

int TextScreen::TakeBells() {
  const int bells = bells_;
  bells_ = 0;
  return bells;
}

bool TextScreen::RowChanged(int row) const {
  return row_changed_.at(static_cast<std::size_t>(row - 1));
}

void TextScreen::ForgetChanges() {
  row_changed_.assign(row_changed_.size(), false);
}

std::string TextScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    const Cell& cell = At(column, row);
    if (!cell.wide_tail) text += cell.glyph;
  }
  return text;
}

std::vector<TextAttribute> TextScreen::RowAttributes(int row) const {
  std::vector<TextAttribute> attributes;
  attributes.reserve(columns_);
  for (int column = 1; column <= columns_; ++column) {
    attributes.push_back(At(column, row).attribute);
  }
  return attributes;
}

std::vector<PictureColours> TextScreen::RowPictureColours(int row) const {
  std::vector<PictureColours> colours;
  colours.reserve(columns_);
  for (int column = 1; column <= columns_; ++column) {
    colours.push_back(At(column, row).picture);
  }
  return colours;
}

void TextScreen::SetPictureColours(int column, int row,
                                   PictureColours colours) {
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return;
  if (Cell& cell = CellAt(column, row); cell.picture != colours) {
    cell.picture = colours;
    MarkRowChanged(row);
  }
}

void TextScreen::PutCharacter(char32_t ch) {
  switch (ch) {
    case kBell:
      ++bells_;
      return;
    case kBackspace:
      if (x_ > 1) --x_;
      return;
    case kLineFeed:
      ++y_;
      ScrollWhileBelowWindow();
      return;
    case kCarriageReturn:
      x_ = 1;
      return;
    default:
      break;
  }
  char32_t glyph = ControlGlyph(ch);
  int width = CharWidth(glyph);
  if (width < 0) {
    glyph = kReplacementCharacter;
    width = 1;
  }
  const int window_width = right_ - left_ + 1;
  if (width == 0) {
    AttachToPreviousCell(glyph);
    return;
  }
  if (width == 2 && window_width < 2) {
    // A wide character can never fit a one-column window.
    glyph = kReplacementCharacter;
    width = 1;
  }
  if (width == 2 && x_ == window_width) {
    // Wide characters are never split over two rows: the last column stays
    // blank and the character goes to the next row.
    StoreGlyph(" ");
    AdvanceCursor(1);
  }
  char bytes[kMaxUtf8Length];
  StoreGlyph(std::string_view(bytes, EncodeUtf8(glyph, bytes)));
  if (width == 2) {
    const int column = left_ + x_;
    const int row = top_ + y_ - 1;
    ReleaseCell(column, row);
    CellAt(column, row) = Cell{"", attribute_, true};
    MarkRowChanged(row);
  }
  AdvanceCursor(width);
}

void TextScreen::PutPrintableAscii(std::string_view text) {
  const int window_width = right_ - left_ + 1;
  while (!text.empty()) {
    // The part that fits the cursor's row of the window.
    const std::size_t count = std::min<std::size_t>(
        text.size(), static_cast<std::size_t>(window_width - x_ + 1));
    const int first_x = x_;
    const Cell* cells =
        &cells_[static_cast<std::size_t>(top_ + y_ - 2) * columns_ + left_ +
                x_ - 2];
    for (std::size_t i = 0; i < count; ++i) {
      // A one-byte glyph is a narrow character, which no wide tail follows:
      // the cell alone tells whether it already shows this character.
      const Cell& cell = cells[i];
      if (cell.glyph.size() == 1 && cell.glyph[0] == text[i] &&
          cell.attribute == attribute_ && !cell.wide_tail &&
          cell.picture == kNoPictureColours) {
        continue;
      }
      x_ = first_x + static_cast<int>(i);
      StoreGlyph(text.substr(i, 1));
    }
    x_ = first_x + static_cast<int>(count) - 1;
    AdvanceCursor(1);
    text.remove_prefix(count);
  }
}

void TextScreen::StoreGlyph(std::string_view glyph) {
  const int column = left_ + x_ - 1;
  const int row = top_ + y_ - 1;
  Cell& cell = CellAt(column, row);
  const bool next_is_tail = column < columns_ && (&cell + 1)->wide_tail;
  const bool narrow_neighbours = !cell.wide_tail && !next_is_tail;
  // A narrow cell that already shows this glyph in these colours stays as it
  // is, so that a redraw of the same text leaves its row unchanged.
  if (narrow_neighbours && cell.attribute == attribute_ &&
      cell.picture == kNoPictureColours && cell.SameGlyph(glyph)) {
    return;
  }
  if (!narrow_neighbours) ReleaseCell(column, row);
  // Most glyphs are one byte replacing one byte: no string to rebuild.
  if (glyph.size() == 1 && cell.glyph.size() == 1) {
    cell.glyph[0] = glyph[0];
  } else {
    cell.glyph.assign(glyph);
  }
  cell.attribute = attribute_;
  cell.picture = kNoPictureColours;
  MarkRowChanged(row);
}

void TextScreen::AttachToPreviousCell(char32_t mark) {
  std::string text;
  if (x_ == 1) {
    // Nothing in the window to combine with: the mark takes a cell of its own
    // on a dotted circle, as ShowableText shows a leading mark.
    AppendUtf8(text, kDottedCircle);
    AppendUtf8(text, mark);
    StoreGlyph(std::move(text));
    AdvanceCursor(1);
    return;
  }
  int column = left_ + x_ - 2;
  const int row = top_ + y_ - 1;
  if (CellAt(column, row).wide_tail) --column;
  Glyph& glyph = CellAt(column, row).glyph;
  // A terminal cell holds a character and at most four marks; more would be
  // dropped there anyway, and keep a long run of marks from growing a cell.
  if (CharacterCount(glyph) < kMaxCharactersPerCell) {
    char bytes[kMaxUtf8Length];
    glyph.Append(std::string_view(bytes, EncodeUtf8(mark, bytes)));
    MarkRowChanged(row);
  }
}

void TextScreen::AdvanceCursor(int cells) {
  x_ += cells;
  if (x_ > right_ - left_ + 1) {
    x_ = 1;
    ++y_;
    ScrollWhileBelowWindow();
  }
}

void TextScreen::ScrollWhileBelowWindow() {
  while (y_ > bottom_ - top_ + 1) {
    ScrollWindowUp();
    --y_;
  }
}

void TextScreen::ScrollWindowUp() {
  SplitWidePairsAtWindowEdges();
  for (int row = top_; row < bottom_; ++row) {
    for (int column = left_; column <= right_; ++column) {
      CellAt(column, row) = CellAt(column, row + 1);
    }
  }
  for (int column = left_; column <= right_; ++column) {
    CellAt(column, bottom_) = Cell{" ", attribute_, false};
  }
  for (int row = top_; row <= bottom_; ++row) MarkRowChanged(row);
}

void TextScreen::ReleaseCell(int column, int row) {
  Cell& cell = CellAt(column, row);
  if (cell.wide_tail && column > 1) {
    CellAt(column - 1, row).glyph = " ";
  }
  if (column < columns_ && CellAt(column + 1, row).wide_tail) {
    Cell& tail = CellAt(column + 1, row);
    tail.glyph = " ";
    tail.wide_tail = false;
    MarkRowChanged(row);
  }
  if (cell.wide_tail) MarkRowChanged(row);
  cell.wide_tail = false;
}

void TextScreen::SplitWidePairsAtWindowEdges() {
  // A wide character half inside the window would be torn apart by moving
  // or clearing the window's cells; both halves become spaces first.
  for (int row = top_; row <= bottom_; ++row) {
    Cell& first = CellAt(left_, row);
    if (first.wide_tail) {
      ReleaseCell(left_, row);
      first.glyph = " ";
    }
    if (right_ < columns_ && CellAt(right_ + 1, row).wide_tail) {
      ReleaseCell(right_, row);
      CellAt(right_, row).glyph = " ";
    }
  }
}

}  // namespace morvane::text
