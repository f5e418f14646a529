#include "text/preview_pane.hpp"

#include <algorithm>

#include "text/display_text.hpp"
#include "text/dot_grid.hpp"
#include "text/utf8.hpp"

namespace morvane::text {
namespace {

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

// The caption's one line, of at most `cells` cells: `label` and the form in
// full where that fits, in fewer words where it does not, and cut to the
// width where not even those fit. It never wraps, so that it takes one row
// at every scale.
std::string CaptionText(const std::string& label, const PreviewContent& content,
                        int cells) {
  std::string full = label + content.form;
  if (CellWidth(full) <= cells) return full;
  std::string fewer =
      content.short_form.empty() ? full : label + content.short_form;
  return CellWidth(fewer) <= cells ? fewer : FitToCells(fewer, cells);
}

// Writes one line at `row`, which it fits.
void WriteLine(TextScreen& screen, int row, const std::string& text) {
  screen.SetTextWindow(1, row, screen.Columns(), row);
  screen.SetAttribute(kPreviewTextAttribute);
  screen.WriteText(text);
}

void DrawPicture(TextScreen& screen, const DotGrid& picture, PreviewScale scale,
                 PreviewGlyphs glyphs) {
  const bool braille = glyphs == PreviewGlyphs::kBraille;
  // Half blocks take the cells of braille with half its dots across and
  // down.
  const DotGrid dots = picture.Reduced(Divisor(scale) * (braille ? 1 : 2));
  const DotGlyphs dot_glyphs =
      braille ? DotGlyphs::kBraille : DotGlyphs::kHalfBlocks;
  const int rows = DotCellRows(dots.height(), dot_glyphs);
  std::string text;
  for (int y = 0; y < rows; ++y) {
    text.clear();
    AppendDotRow(dots, dot_glyphs, y, text);
    // The caption's row lies below, so a row of the picture that fills the
    // screen's width wraps into it and never scrolls.
    screen.SetTextWindow(1, y + 1, screen.Columns(), y + 2);
    screen.SetAttribute(kPictureAttribute);
    screen.WriteText(text);
  }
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

std::string ScaleLabel(PreviewScale scale, PreviewGlyphs glyphs) {
  int divisor = Divisor(scale);
  if (glyphs == PreviewGlyphs::kHalfBlocks) divisor *= 2;
  return "1:" + std::to_string(divisor);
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
        ChoosePreviewScale(content.picture.width(), content.picture.height(),
                           screen.Columns(), screen.Rows());
    std::string label;
    if (scale != PreviewScale::kNone && glyphs != PreviewGlyphs::kNone) {
      DrawPicture(screen, content.picture, scale, glyphs);
      row = PictureRows(content.picture.height(), scale) + 1;
      label = ScaleLabel(scale, glyphs) + "  ";
    }
    if (screen.Columns() > 1 && row <= screen.Rows()) {
      WriteLine(screen, row, CaptionText(label, content, screen.Columns() - 1));
    }
    ++row;
  }
  for (const PreviewLine& line : content.lines) {
    row = WriteParagraph(screen, row, line);
  }
  screen.SetTextWindow(1, 1, screen.Columns(), screen.Rows());
  screen.SetAttribute(kPreviewTextAttribute);
}

}  // namespace morvane::text
