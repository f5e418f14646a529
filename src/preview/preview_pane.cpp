#include "preview/preview_pane.hpp"

#include <algorithm>

#include "preview/dot_grid.hpp"
#include "preview/square_colours.hpp"
#include "text/display_text.hpp"
#include "text/utf8.hpp"

namespace morvane::preview {
namespace {

int Divisor(PreviewScale scale) { return static_cast<int>(scale); }

// The length in bytes of the longest start of `text` that takes at most
// `cells` cells, at least one character so that a line always moves on.
std::size_t BytesWithinCells(std::string_view text, int cells) {
  std::size_t position = 0;
  int used = 0;
  while (position < text.size()) {
    const text::DecodedChar decoded = text::DecodeUtf8(text, position);
    const int width = std::max(text::CharWidth(decoded.character), 0);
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
      if (!line.empty() && text::CellWidth(line) < cells) line += ' ';
      continue;
    }
    while (!word.empty()) {
      const std::string joined =
          line.empty() ? std::string(word) : line + " " + std::string(word);
      if (text::CellWidth(joined) <= cells) {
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
int WriteParagraph(text::TextScreen& screen, int row, const PreviewLine& line) {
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

// The caption's one line, of at most `cells` cells: `label` and the form in
// full where that fits, in fewer words where it does not, and cut to the
// width where not even those fit. It never wraps, so that it takes one row
// at every scale.
std::string CaptionText(const std::string& label, const PreviewContent& content,
                        int cells) {
  std::string full = label + content.form;
  if (text::CellWidth(full) <= cells) return full;
  std::string fewer =
      content.short_form.empty() ? full : label + content.short_form;
  return text::CellWidth(fewer) <= cells ? fewer
                                         : text::FitToCells(fewer, cells);
}

// Writes one line at `row`, which it fits.
void WriteLine(text::TextScreen& screen, int row, const std::string& text) {
  screen.SetTextWindow(1, row, screen.Columns(), row);
  screen.SetAttribute(kPreviewTextAttribute);
  screen.WriteText(text);
}

// The squares of the picture's colours, when it has them for its size.
class ColourSquares {
 public:
  explicit ColourSquares(const PreviewContent& content)
      : width_(content.square_width),
        height_(content.square_height),
        columns_(width_ > 0 ? (content.picture.width() + width_ - 1) / width_
                            : 0),
        rows_(height_ > 0 ? (content.picture.height() + height_ - 1) / height_
                          : 0),
        colours_(content.colours) {}

  bool Usable() const {
    return !colours_.empty() && width_ > 0 && height_ > 0 &&
           colours_.size() == static_cast<std::size_t>(columns_) *
                                  static_cast<std::size_t>(rows_);
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Rows() const { return rows_; }
  SquareColours At(int x, int y) const {
    return colours_[static_cast<std::size_t>(y) * columns_ +
                    static_cast<std::size_t>(x)];
  }

 private:
  int width_;
  int height_;
  int columns_;
  int rows_;
  const std::vector<std::uint8_t>& colours_;
};

// The cells of a drawn picture: `dots` is the picture reduced so that a dot
// stands for `dot_pixels` x `dot_pixels` of its pixels, and a cell holds
// `width` x `height` dots.
struct CellGeometry {
  const DotGrid& dots;
  int dot_pixels;
  int width;
  int height;

  // Whether a cell covers more than one row of colour squares.
  bool SpansSquares(const ColourSquares& squares) const {
    return height * dot_pixels > squares.Height();
  }
};

// The square whose colours cell `cell_x`, `cell_y` shows: of the squares
// its rows of dots lie in, the one holding most of its ink dots, the upper
// where they hold as many.
SquareColours CellSquare(const ColourSquares& squares, const CellGeometry& cell,
                         int cell_x, int cell_y) {
  const int square_x = cell_x * cell.width * cell.dot_pixels / squares.Width();
  int best_y = 0;
  int best_ink = -1;
  int square_y = -1;
  int ink = 0;
  const auto settle = [&] {
    if (square_y >= 0 && square_y < squares.Rows() && ink > best_ink) {
      best_ink = ink;
      best_y = square_y;
    }
  };
  for (int dy = 0; dy < cell.height; ++dy) {
    const int dot_y = cell_y * cell.height + dy;
    if (const int y = dot_y * cell.dot_pixels / squares.Height();
        y != square_y) {
      settle();
      square_y = y;
      ink = 0;
    }
    if (dot_y >= cell.dots.height()) continue;
    for (int dx = 0; dx < cell.width; ++dx) {
      const int dot_x = cell_x * cell.width + dx;
      if (dot_x < cell.dots.width() && cell.dots.At(dot_x, dot_y)) ++ink;
    }
  }
  settle();
  return squares.At(square_x, best_y);
}

// The colours of a cell drawn as a blank where its dots are all one way:
// all ink shows the ink alone, all paper the paper alone.
text::PictureColours SolidColours(text::PictureColours colours, DotFill fill) {
  const auto ink = static_cast<unsigned>(colours & 0x07);
  const auto paper = static_cast<unsigned>(colours >> 3 & 0x07);
  const auto rest = static_cast<unsigned>(colours & 0xC0);
  switch (fill) {
    case DotFill::kAllSet:
      return static_cast<text::PictureColours>(rest | ink << 3 | ink);
    case DotFill::kAllClear:
      return static_cast<text::PictureColours>(rest | paper << 3 | paper);
    case DotFill::kMixed:
      break;
  }
  return colours;
}

// Draws the picture and returns whether any of its cells shows one square
// of two.
bool DrawPicture(text::TextScreen& screen, const PreviewContent& content,
                 PreviewScale scale, const PictureLook& look) {
  const bool braille = look.glyphs == text::PreviewGlyphs::kBraille;
  // Half blocks take the cells of braille with half its dots across and
  // down.
  const int dot_pixels = Divisor(scale) * (braille ? 1 : 2);
  const DotGrid dots = content.picture.Reduced(dot_pixels);
  const DotGlyphs dot_glyphs =
      braille ? DotGlyphs::kBraille : DotGlyphs::kHalfBlocks;
  const CellGeometry cell{dots, dot_pixels, braille ? 2 : 1, braille ? 4 : 2};
  const ColourSquares squares(content);
  const bool coloured = look.colours && squares.Usable();
  const int rows = DotCellRows(dots.height(), dot_glyphs);
  const int columns =
      std::min(DotCellColumns(dots.width(), dot_glyphs), screen.Columns());
  std::string text;
  std::vector<DotFill> fills;
  for (int y = 0; y < rows; ++y) {
    text.clear();
    if (coloured) {
      AppendDotRowWithSolidBlanks(dots, dot_glyphs, y, text, fills);
    } else {
      AppendDotRow(dots, dot_glyphs, y, text);
    }
    // The caption's row lies below, so a row of the picture that fills the
    // screen's width wraps into it and never scrolls.
    screen.SetTextWindow(1, y + 1, screen.Columns(), y + 2);
    screen.SetAttribute(kPictureAttribute);
    screen.WriteText(text);
    if (!coloured) continue;
    for (int x = 0; x < columns; ++x) {
      screen.SetPictureColours(
          x + 1, y + 1,
          SolidColours(PictureColoursOfSquare(CellSquare(squares, cell, x, y),
                                              look.flash_swapped),
                       fills[static_cast<std::size_t>(x)]));
    }
  }
  return coloured && cell.SpansSquares(squares);
}

// The key's one line of at most `cells` cells: in full where it fits, in
// fewer words where it does not, cut to the width where not even those do.
std::string KeyText(const PreviewContent& content, int cells) {
  if (text::CellWidth(content.key) <= cells) return content.key;
  const std::string& fewer =
      content.short_key.empty() ? content.key : content.short_key;
  return text::CellWidth(fewer) <= cells ? fewer
                                         : text::FitToCells(fewer, cells);
}

}  // namespace

int PictureColumns(int width, PreviewScale scale) {
  if (scale == PreviewScale::kNone) return 0;
  return DotCellColumns((width + Divisor(scale) - 1) / Divisor(scale),
                        DotGlyphs::kBraille);
}

int PictureRows(int height, PreviewScale scale) {
  if (scale == PreviewScale::kNone) return 0;
  return DotCellRows((height + Divisor(scale) - 1) / Divisor(scale),
                     DotGlyphs::kBraille);
}

PreviewScale ChoosePreviewScale(int width, int height, int columns, int rows) {
  for (const PreviewScale scale :
       {PreviewScale::kFull, PreviewScale::kHalf, PreviewScale::kQuarter}) {
    if (columns >= PictureColumns(width, scale) &&
        rows >= PictureRows(height, scale) + 1) {
      return scale;
    }
  }
  return PreviewScale::kNone;
}

std::string ScaleLabel(PreviewScale scale, text::PreviewGlyphs glyphs) {
  int divisor = Divisor(scale);
  if (glyphs == text::PreviewGlyphs::kHalfBlocks) divisor *= 2;
  return "1:" + std::to_string(divisor);
}

bool Flashes(const PreviewContent& content) {
  return std::any_of(content.colours.begin(), content.colours.end(),
                     [](std::uint8_t square) { return (square & 0x80) != 0; });
}

void DrawPreview(text::TextScreen& screen, const PreviewContent& content,
                 const PictureLook& look) {
  screen.SetTextWindow(1, 1, screen.Columns(), screen.Rows());
  screen.SetAttribute(kPreviewTextAttribute);
  screen.ClearWindow();
  screen.HideCursor();
  int row = 1;
  if (content.has_picture) {
    const PreviewScale scale =
        ChoosePreviewScale(content.picture.width(), content.picture.height(),
                           screen.Columns(), screen.Rows());
    std::string label;
    bool two_squares = false;
    if (scale != PreviewScale::kNone &&
        look.glyphs != text::PreviewGlyphs::kNone) {
      two_squares = DrawPicture(screen, content, scale, look);
      row = PictureRows(content.picture.height(), scale) + 1;
      label = ScaleLabel(scale, look.glyphs) + "  ";
    }
    const int cells = screen.Columns() - 1;
    if (cells > 0 && row <= screen.Rows()) {
      std::string caption = CaptionText(label, content, cells);
      const bool key_below = row < screen.Rows();
      if (!key_below && !content.key.empty()) {
        // With no row below for the key, it goes after the form where it
        // fits, in full or in fewer words.
        for (const std::string* key : {&content.key, &content.short_key}) {
          const std::string with_key = caption + "  " + *key;
          if (!key->empty() && text::CellWidth(with_key) <= cells) {
            caption = with_key;
            break;
          }
        }
      }
      WriteLine(screen, row, caption);
      ++row;
      if (!content.key.empty() && key_below) {
        WriteLine(screen, row, KeyText(content, cells));
        ++row;
      }
      if (two_squares) {
        row = WriteParagraph(screen, row, {std::string(kTwoSquaresNote)});
      }
    } else {
      ++row;
    }
  }
  for (const PreviewLine& line : content.lines) {
    row = WriteParagraph(screen, row, line);
  }
  screen.SetTextWindow(1, 1, screen.Columns(), screen.Rows());
  screen.SetAttribute(kPreviewTextAttribute);
}

}  // namespace morvane::preview
