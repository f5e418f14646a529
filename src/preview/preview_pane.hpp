#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "preview/dot_grid.hpp"
#include "text/side_display.hpp"
#include "text/text_screen.hpp"

namespace morvane::preview {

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

// "1:1", "1:2", "1:4" or "1:8": the scale at which `glyphs` show the
// picture when it takes the cells of `scale`.
std::string ScaleLabel(PreviewScale scale, text::PreviewGlyphs glyphs);

// Ink as black dots on white paper, as the Spectrum shows a screen.
inline constexpr text::TextAttribute kPictureAttribute = 0x70;
// The rejection's own colour: light red on black.
inline constexpr text::TextAttribute kRejectionAttribute = 0x0C;
// The preview's own text: light grey on black.
inline constexpr text::TextAttribute kPreviewTextAttribute = 0x07;

// One paragraph of the preview's text: showable UTF-8 (never raw bytes from
// outside) in one attribute, word-wrapped to the area.
struct PreviewLine {
  std::string text;
  text::TextAttribute attribute = kPreviewTextAttribute;

  bool operator==(const PreviewLine&) const = default;
};

// What the preview shows for the entry under the bar: a picture with its
// caption below, or paragraphs of text, or nothing.
struct PreviewContent {
  bool has_picture = false;
  // The picture's pixels, a set dot ink.
  DotGrid picture;
  // The picture's colours, one SquareColours byte (preview/square_colours.hpp)
  // per square of `square_width` x `square_height` pixels (a screen's
  // cells), rows top first; empty for a picture in black on light grey
  // alone, which is drawn in kPictureAttribute.
  std::vector<std::uint8_t> colours;
  int square_width = 0;
  int square_height = 0;
  // The file's form in words, after the scale: "Windows bitmap, ...".
  std::string form;
  // The same in fewer words, for an area too narrow for `form` on the
  // caption's one line: "BMP, bottom-up".
  std::string short_form;
  // The colours in words, on the line below the caption ("INK 0 PAPER 7
  // BRIGHT 0"), and in fewer ("14 attributes") where that does not fit;
  // empty for none.
  std::string key;
  std::string short_key;
  std::vector<PreviewLine> lines;

  bool operator==(const PreviewContent&) const = default;
};

// Whether any square of the picture flashes.
bool Flashes(const PreviewContent& content);

// How the terminal shows a picture: in which characters; whether in the
// picture's own colours (else in kPictureAttribute alone, the dots as ink);
// and, for a flashing square, whether in the second half of its flash, with
// foreground and background swapped.
struct PictureLook {
  text::PreviewGlyphs glyphs = text::PreviewGlyphs::kBraille;
  bool colours = false;
  bool flash_swapped = false;
};

// The note the key gets where a cell of the picture covers two squares of
// its colours (1:4 in braille, 1:8 in half blocks) and so shows one of them.
inline constexpr std::string_view kTwoSquaresNote =
    "Each cell has the colours of its upper attribute cell, or of the lower "
    "one where that has more ink.";

// Draws `content` on `screen`, which is the whole area, cleared first. The
// picture goes at the top left at the largest scale that fits, with the
// scale and the form on the line below and the key below that (or after
// the form, when no row is left); with no scale that fits, or no glyphs to
// draw it in, the caption alone is shown. In colours each cell's foreground
// is its square's ink and its background the paper; a cell over two squares
// takes the upper one's unless the lower holds more of its ink dots. Text
// never fills a row to its last cell, so that nothing ever scrolls.
void DrawPreview(text::TextScreen& screen, const PreviewContent& content,
                 const PictureLook& look);
inline void DrawPreview(text::TextScreen& screen, const PreviewContent& content,
                        text::PreviewGlyphs glyphs) {
  DrawPreview(screen, content, PictureLook{glyphs});
}

}  // namespace morvane::preview
