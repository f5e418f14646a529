#include "preview/dot_grid.hpp"

#include <algorithm>
#include <array>

#include "text/utf8.hpp"

namespace morvane::preview {
namespace {

constexpr char32_t kBrailleBlank = 0x2800;
constexpr char32_t kBrailleFull = 0x28FF;
constexpr char32_t kUpperHalfBlock = 0x2580;
constexpr char32_t kLowerHalfBlock = 0x2584;
constexpr char32_t kFullBlock = 0x2588;

// The braille dot bits of a cell's 2 x 4 dots, by row and column: dots 1-3
// and 4-6 run down the two columns, dots 7 and 8 make the bottom row.
constexpr std::uint8_t kBrailleBits[4][2] = {
    {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// For each byte of eight dots, the four dots of its pairs, each set when
// either dot of the pair is, in the low four bits.
constexpr std::array<std::uint8_t, 256> kPairsOfByte = [] {
  std::array<std::uint8_t, 256> pairs{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned pair = 0; pair < 4; ++pair) {
      if ((byte & (0xC0u >> (2 * pair))) != 0) {
        pairs[byte] |= static_cast<std::uint8_t>(0x08u >> pair);
      }
    }
  }
  return pairs;
}();

std::size_t RowBytes(int width) {
  return static_cast<std::size_t>((width + 7) / 8);
}

// The packed rows of one cell row, none past the bottom of the grid: a
// cell there has those dots clear. Dots past the right edge are clear
// bits of the last byte, so a cell there needs no care of its own.
struct CellRows {
  std::array<const std::uint8_t*, 4> rows{};

  CellRows(const DotGrid& dots, int first_row, int count) {
    for (int i = 0; i < count; ++i) {
      if (first_row + i < dots.height()) {
        rows[static_cast<std::size_t>(i)] = dots.Row(first_row + i).data();
      }
    }
  }

  bool At(int i, int x) const {
    const std::uint8_t* row = rows[static_cast<std::size_t>(i)];
    return row != nullptr &&
           (row[static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8))) != 0;
  }
};

char32_t BrailleCell(const CellRows& rows, int cell_x) {
  std::uint8_t bits = 0;
  for (int dy = 0; dy < 4; ++dy) {
    if (rows.At(dy, cell_x * 2)) bits |= kBrailleBits[dy][0];
    if (rows.At(dy, cell_x * 2 + 1)) bits |= kBrailleBits[dy][1];
  }
  return kBrailleBlank + bits;
}

char32_t HalfBlockCell(const CellRows& rows, int cell_x) {
  const bool top = rows.At(0, cell_x);
  const bool bottom = rows.At(1, cell_x);
  if (top && bottom) return kFullBlock;
  if (top) return kUpperHalfBlock;
  if (bottom) return kLowerHalfBlock;
  return U' ';
}

int CellWidth(DotGlyphs glyphs) {
  return glyphs == DotGlyphs::kBraille ? 2 : 1;
}
int CellHeight(DotGlyphs glyphs) {
  return glyphs == DotGlyphs::kBraille ? 4 : 2;
}

}  // namespace

DotGrid::DotGrid(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      row_bytes_(RowBytes(width_)),
      bits_(row_bytes_ * static_cast<std::size_t>(height_), 0) {}

DotGrid::DotGrid(int width, int height,
                 std::span<const std::uint8_t> packed_rows)
    : DotGrid(width, height) {
  std::copy_n(packed_rows.begin(), std::min(packed_rows.size(), bits_.size()),
              bits_.begin());
  // The bits past the width are cleared, so that equal dots compare equal.
  if (const int spare = width_ % 8; spare != 0) {
    const auto mask = static_cast<std::uint8_t>(0xFF << (8 - spare));
    for (std::size_t row = 1; row <= static_cast<std::size_t>(height_); ++row) {
      bits_[row * row_bytes_ - 1] &= mask;
    }
  }
}

DotGrid DotGrid::Reduced(int factor) const {
  if (factor <= 1) return *this;
  // Halving twice covers the same squares as quartering (and so on), so
  // the usual factors take the bytewise path.
  if (factor % 2 == 0) return Halved().Reduced(factor / 2);
  DotGrid reduced((width_ + factor - 1) / factor,
                  (height_ + factor - 1) / factor);
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* row = bits_.data() + Index(0, y);
    std::uint8_t* to = reduced.bits_.data() + reduced.Index(0, y / factor);
    for (std::size_t byte = 0; byte < row_bytes_; ++byte) {
      const std::uint8_t bits = row[byte];
      if (bits == 0) continue;  // paper, the usual case
      for (int bit = 0; bit < 8; ++bit) {
        if ((bits & (0x80 >> bit)) != 0) {
          const int x = (static_cast<int>(byte) * 8 + bit) / factor;
          to[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
      }
    }
  }
  return reduced;
}

DotGrid DotGrid::Halved() const {
  DotGrid halved((width_ + 1) / 2, (height_ + 1) / 2);
  for (int y = 0; y < halved.height_; ++y) {
    const std::uint8_t* top = bits_.data() + Index(0, 2 * y);
    // The last row of an odd height pairs with itself.
    const std::uint8_t* bottom = 2 * y + 1 < height_ ? top + row_bytes_ : top;
    std::uint8_t* to = halved.bits_.data() + halved.Index(0, y);
    for (std::size_t byte = 0; byte < halved.row_bytes_; ++byte) {
      const std::size_t left = 2 * byte;
      const std::size_t right = left + 1;
      const auto high = static_cast<std::uint8_t>(
          kPairsOfByte[top[left] | bottom[left]] << 4);
      const std::uint8_t low =
          right < row_bytes_ ? kPairsOfByte[top[right] | bottom[right]] : 0;
      to[byte] = high | low;
    }
  }
  return halved;
}

int DotCellColumns(int width, DotGlyphs glyphs) {
  const int cell = CellWidth(glyphs);
  return (std::max(width, 0) + cell - 1) / cell;
}

int DotCellRows(int height, DotGlyphs glyphs) {
  const int cell = CellHeight(glyphs);
  return (std::max(height, 0) + cell - 1) / cell;
}

char32_t DotCell(const DotGrid& dots, DotGlyphs glyphs, int cell_x,
                 int cell_y) {
  const int height = CellHeight(glyphs);
  const CellRows rows(dots, cell_y * height, height);
  return glyphs == DotGlyphs::kBraille ? BrailleCell(rows, cell_x)
                                       : HalfBlockCell(rows, cell_x);
}

DotFill FillOfDotCell(char32_t cell) {
  if (cell == kBrailleBlank || cell == U' ') return DotFill::kAllClear;
  if (cell == kBrailleFull || cell == kFullBlock) return DotFill::kAllSet;
  return DotFill::kMixed;
}

void AppendDotRow(const DotGrid& dots, DotGlyphs glyphs, int cell_y,
                  std::string& text) {
  const int columns = DotCellColumns(dots.width(), glyphs);
  const int height = CellHeight(glyphs);
  const CellRows rows(dots, cell_y * height, height);
  for (int x = 0; x < columns; ++x) {
    text::AppendUtf8(text, glyphs == DotGlyphs::kBraille
                               ? BrailleCell(rows, x)
                               : HalfBlockCell(rows, x));
  }
}

void AppendDotRowWithSolidBlanks(const DotGrid& dots, DotGlyphs glyphs,
                                 int cell_y, std::string& text,
                                 std::vector<DotFill>& fills) {
  const int columns = DotCellColumns(dots.width(), glyphs);
  const int height = CellHeight(glyphs);
  const CellRows rows(dots, cell_y * height, height);
  fills.clear();
  for (int x = 0; x < columns; ++x) {
    const char32_t cell = glyphs == DotGlyphs::kBraille
                              ? BrailleCell(rows, x)
                              : HalfBlockCell(rows, x);
    const DotFill fill = FillOfDotCell(cell);
    fills.push_back(fill);
    text::AppendUtf8(text, fill == DotFill::kMixed ? cell : U' ');
  }
}

}  // namespace morvane::preview
