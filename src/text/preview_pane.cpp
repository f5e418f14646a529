#include "text/preview_pane.hpp"

#include <algorithm>

#include "text/display_text.hpp"
#include "text/utf8.hpp"

namespace morvane::text {
namespace {

constexpr char32_t kBrailleBlank = 0x2800;
constexpr char32_t kUpperHalfBlock = 0x2580;
constexpr char32_t kLowerHalfBlock = 0x2584;
constexpr char32_t kFullBlock = 0x2588;

// The braille dot bits of a cell's 2 x 4 dots, by row and column: dots 1-3
// and 4-6 run down the two columns, dots 7 and 8 make the bottom row.
constexpr std::uint8_t kBrailleBits[4][2] = {
    {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// The picture reduced to dots of `divisor` x `divisor` pixels, a dot set
// when any of its pixels is ink; row by row.
class DotGrid {
 public:
  DotGrid(const PictureBits& picture, int divisor)
      : columns_(kPictureWidth / divisor),
        rows_(kPictureHeight / divisor),
        dots_(static_cast<std::size_t>(columns_) * rows_, 0) {
    constexpr int kRowBytes = kPictureWidth / 8;
    for (int y = 0; y < kPictureHeight; ++y) {
      std::uint8_t* dot_row =
          dots_.data() + static_cast<std::size_t>(y / divisor) * columns_;
      for (int byte = 0; byte < kRowBytes; ++byte) {
        const std::uint8_t bits =
            picture[static_cast<std::size_t>(y * kRowBytes + byte)];
        if (bits == 0) continue;  // paper, the usual case
        for (int bit = 0; bit < 8; ++bit) {
          if ((bits & (0x80 >> bit)) != 0)
            dot_row[(byte * 8 + bit) / divisor] = 1;
        }
      }
    }
  }

  bool At(int x, int y) const {
    return dots_[static_cast<std::size_t>(y) * columns_ + x] != 0;
  }

 private:
  int columns_;
  int rows_;
  std::vector<std::uint8_t> dots_;
};

char32_t BrailleFromDots(const DotGrid& dots, int cell_x, int cell_y) {
  std::uint8_t bits = 0;
  for (int dy = 0; dy < 4; ++dy) {
    for (int dx = 0; dx < 2; ++dx) {
      if (dots.At(cell_x * 2 + dx, cell_y * 4 + dy))
        bits |= kBrailleBits[dy][dx];
    }
  }
  return kBrailleBlank + bits;
}

char32_t HalfBlockFromDots(const DotGrid& dots, int cell_x, int cell_y) {
  const bool top = dots.At(cell_x, cell_y * 2);
  const bool bottom = dots.At(cell_x, cell_y * 2 + 1);
  if (top && bottom) return kFullBlock;
  if (top) return kUpperHalfBlock;
  if (bottom) return kLowerHalfBlock;
  return U' ';
}

int Divisor(PreviewScale scale) { return static_cast<int>(scale); }

// The length in bytes of the longest start of `text` that takes at most
// `cells` cells, at least one character so that a line always moves on.
std::size_t BytesWithinCells(std::string_view text, int cells) {
  std::size_t position = 0;
  int used = 0;
  while (position < text.size()) {
    const DecodedChar decoded = DecodeUtf8(text, position);
    const int width = std::max(CharWidth(decoded.character), 0);
    if (used + width > cells && position > 0) break;
    used += width;
    position += decoded.length;
  }
  return position;
}

// Breaks showable text into lines of at most `cells` cells, at spaces where
// it can and inside a word too long for a line.
std::vector<std::string> WrapText(std::string_view text, int cells) {
  std::vector<std::string> lines;
  std::string line;
  while (!text.empty()) {
    const std::size_t space = text.find(' ');
    std::string_view word = text.substr(0, space);
    text.remove_prefix(space == std::string_view::npos ? text.size()
                                                       : space + 1);
    // A run of spaces is kept inside a line (the caption's gap after the
    // scale) and dropped where the line breaks.
    if (word.empty()) {
      if (!line.empty() && CellWidth(line) < cells) line += ' ';
      continue;
    }
    while (!word.empty()) {
      const std::string joined =
          line.empty() ? std::string(word) : line + " " + std::string(word);
      if (CellWidth(joined) <= cells) {
        line = joined;
        break;
      }
      if (!line.empty()) {
        lines.push_back(std::move(line));
        line.clear();
        continue;
      }
      const std::size_t take = BytesWithinCells(word, cells);
      lines.emplace_back(word.substr(0, take));
      word.remove_prefix(take);
    }
  }
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

// Writes one paragraph from `row` on and returns the row after it; nothing
// past the screen's last row.
int WriteParagraph(TextScreen& screen, int row, const PreviewLine& line) {
  const int cells = screen.Columns() - 1;
  if (cells < 1) return screen.Rows() + 1;
  for (const std::string& text : WrapText(line.text, cells)) {
    if (row > screen.Rows()) break;
    screen.SetTextWindow(1, row, screen.Columns(), row);
    screen.SetAttribute(line.attribute);
    screen.WriteText(text);
    ++row;
  }
  return row;
}

void DrawPicture(TextScreen& screen, const PictureBits& picture,
                 PreviewScale scale, PreviewGlyphs glyphs) {
  const int columns = PictureColumns(scale);
  const int rows = PictureRows(scale);
  const bool braille = glyphs == PreviewGlyphs::kBraille;
  const DotGrid dots(picture, Divisor(scale) * (braille ? 1 : 2));
  std::string text;
  for (int y = 0; y < rows; ++y) {
    text.clear();
    for (int x = 0; x < columns; ++x) {
      AppendUtf8(text, braille ? BrailleFromDots(dots, x, y)
                               : HalfBlockFromDots(dots, x, y));
    }
    // The caption's row lies below, so a row of the picture that fills the
    // screen's width wraps into it and never scrolls.
    screen.SetTextWindow(1, y + 1, screen.Columns(), y + 2);
    screen.SetAttribute(kPictureAttribute);
    screen.WriteText(text);
  }
}

}  // namespace

PreviewScale ChoosePreviewScale(int columns, int rows) {
  for (const PreviewScale scale :
       {PreviewScale::kFull, PreviewScale::kHalf, PreviewScale::kQuarter}) {
    if (columns >= PictureColumns(scale) && rows >= PictureRows(scale) + 1) {
      return scale;
    }
  }
  return PreviewScale::kNone;
}

std::string ScaleLabel(PreviewScale scale, PreviewGlyphs glyphs) {
  int divisor = Divisor(scale);
  if (glyphs == PreviewGlyphs::kHalfBlocks) divisor *= 2;
  return "1:" + std::to_string(divisor);
}

char32_t BrailleCell(const PictureBits& picture, PreviewScale scale, int cell_x,
                     int cell_y) {
  return BrailleFromDots(DotGrid(picture, Divisor(scale)), cell_x, cell_y);
}

void DrawPreview(TextScreen& screen, const PreviewContent& content,
                 PreviewGlyphs glyphs) {
  screen.SetTextWindow(1, 1, screen.Columns(), screen.Rows());
  screen.SetAttribute(kPreviewTextAttribute);
  screen.ClearWindow();
  screen.HideCursor();
  int row = 1;
  if (content.has_picture) {
    const PreviewScale scale =
        ChoosePreviewScale(screen.Columns(), screen.Rows());
    if (scale != PreviewScale::kNone && glyphs != PreviewGlyphs::kNone) {
      DrawPicture(screen, content.picture, scale, glyphs);
      row = PictureRows(scale) + 1;
      row = WriteParagraph(screen, row,
                           {ScaleLabel(scale, glyphs) + "  " + content.form});
    } else {
      row = WriteParagraph(screen, row, {content.form});
    }
  }
  for (const PreviewLine& line : content.lines) {
    row = WriteParagraph(screen, row, line);
  }
  screen.SetTextWindow(1, 1, screen.Columns(), screen.Rows());
  screen.SetAttribute(kPreviewTextAttribute);
}

}  // namespace morvane::text
