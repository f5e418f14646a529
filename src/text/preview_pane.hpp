#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/dot_grid.hpp"
#include "text/text_screen.hpp"

namespace morvane::text {

// The preview beside the file list, drawn on a text screen of its own that
// the terminal shows from column 82 on (column 81 stays blank), on every row.
inline constexpr int kSideAreaFirstColumn = 82;

// The size of that area on a terminal of `columns` x `rows`; 0 columns when
// the terminal has none beyond the 80 the list takes and the one between.
constexpr int SideAreaColumns(int terminal_columns) {
  return terminal_columns >= kSideAreaFirstColumn
             ? terminal_columns - kSideAreaFirstColumn + 1
             : 0;
}

// How much the picture is reduced: each dot stands for a square of
// `Divisor()` x `Divisor()` pixels and is set when any of them is ink.
enum class PreviewScale { kNone = 0, kQuarter = 4, kHalf = 2, kFull = 1 };

// The cells a picture `width` x `height` pixels takes at a scale, in
// braille (2 x 4 dots a cell), a part cell counted whole: for a Spectrum
// screen 128 x 48, 64 x 24 or 32 x 12.
int PictureColumns(int width, PreviewScale scale);
int PictureRows(int height, PreviewScale scale);

// The largest scale at which a picture of `width` x `height` and one
// caption line below it fit an area of `columns` x `rows`; kNone when not
// even the quarter does.
PreviewScale ChoosePreviewScale(int width, int height, int columns, int rows);

// The characters a terminal can show the picture in: braille, 2 x 4 dots a
// cell; the upper and lower half blocks, 1 x 2 dots a cell (the picture then
// takes the same cells at half the resolution again); or none.
enum class PreviewGlyphs { kBraille, kHalfBlocks, kNone };

// "1:1", "1:2", "1:4" or "1:8": the scale at which `glyphs` show the
// picture when it takes the cells of `scale`.
std::string ScaleLabel(PreviewScale scale, PreviewGlyphs glyphs);

// Ink as black dots on white paper, as the Spectrum shows a screen.
inline constexpr TextAttribute kPictureAttribute = 0x70;
// The rejection's own colour: light red on black.
inline constexpr TextAttribute kRejectionAttribute = 0x0C;
// The preview's own text: light grey on black.
inline constexpr TextAttribute kPreviewTextAttribute = 0x07;

// One paragraph of the preview's text: showable UTF-8 (never raw bytes from
// outside) in one attribute, word-wrapped to the area.
struct PreviewLine {
  std::string text;
  TextAttribute attribute = kPreviewTextAttribute;
};

// What the preview shows for the entry under the bar: a picture with its
// caption below, or paragraphs of text, or nothing.
struct PreviewContent {
  bool has_picture = false;
  // The picture's pixels, a set dot ink.
  DotGrid picture;
  // The file's form in words, after the scale: "Windows bitmap, ...".
  std::string form;
  // The same in fewer words, for an area too narrow for `form` on the
  // caption's one line: "BMP, bottom-up".
  std::string short_form;
  std::vector<PreviewLine> lines;

  bool operator==(const PreviewContent&) const = default;
};

// Draws `content` on `screen`, which is the whole area, cleared first. The
// picture goes at the top left at the largest scale that fits, with the
// scale and the form on the line below; with no scale that fits, or no
// glyphs to draw it in, the caption alone is shown. Text never fills a row
// to its last cell, so that nothing ever scrolls.
void DrawPreview(TextScreen& screen, const PreviewContent& content,
                 PreviewGlyphs glyphs);

}  // namespace morvane::text
