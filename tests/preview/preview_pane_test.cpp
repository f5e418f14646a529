#include "preview/preview_pane.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "text/picture_colours.hpp"
#include "text/utf8.hpp"

namespace morvane::preview {
namespace {

// The previews are of Spectrum screens.
constexpr int kPictureWidth = 256;
constexpr int kPictureHeight = 192;

int PictureColumns(PreviewScale scale) {
  return preview::PictureColumns(kPictureWidth, scale);
}
int PictureRows(PreviewScale scale) {
  return preview::PictureRows(kPictureHeight, scale);
}

DotGrid PictureWhere(const std::function<bool(int, int)>& ink) {
  DotGrid picture(kPictureWidth, kPictureHeight);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      if (ink(x, y)) picture.Set(x, y);
    }
  }
  return picture;
}

PreviewContent PictureContent(const DotGrid& picture) {
  PreviewContent content;
  content.has_picture = true;
  content.picture = picture;
  content.form = "Windows bitmap, 40-byte header, bottom-up";
  content.short_form = "BMP, bottom-up";
  return content;
}

// The one character a cell shows.
char32_t CharacterAt(const text::TextScreen& screen, int column, int row) {
  const std::string_view glyph = screen.At(column, row).glyph;
  return glyph.empty() ? U'\0' : text::DecodeUtf8(glyph, 0).character;
}

// The screen area the smallest terminal of each scale gives: the picture
// and one line below it.
struct ScaleArea {
  PreviewScale scale;
  int columns;
  int rows;
};
constexpr ScaleArea kScaleAreas[] = {{PreviewScale::kFull, 128, 49},
                                     {PreviewScale::kHalf, 64, 25},
                                     {PreviewScale::kQuarter, 32, 13}};

TEST(PreviewScaleTest, TheLargestScaleWhosePictureAndCaptionFit) {
  struct Case {
    int terminal_columns;
    int terminal_rows;
    PreviewScale scale;
  };
  const Case kCases[] = {
      {80, 24, PreviewScale::kNone},     {80, 25, PreviewScale::kNone},
      {112, 25, PreviewScale::kNone},    {113, 25, PreviewScale::kQuarter},
      {113, 12, PreviewScale::kNone},    {113, 13, PreviewScale::kQuarter},
      {144, 50, PreviewScale::kQuarter}, {145, 25, PreviewScale::kHalf},
      {145, 24, PreviewScale::kQuarter}, {145, 50, PreviewScale::kHalf},
      {208, 50, PreviewScale::kHalf},    {209, 50, PreviewScale::kFull},
      {209, 49, PreviewScale::kFull},    {209, 48, PreviewScale::kHalf},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ChoosePreviewScale(kPictureWidth, kPictureHeight,
                                 text::SideAreaColumns(c.terminal_columns),
                                 c.terminal_rows),
              c.scale)
        << c.terminal_columns << " x " << c.terminal_rows;
  }
  EXPECT_EQ(text::SideAreaColumns(81), 0);
  EXPECT_EQ(text::SideAreaColumns(82), 1);
}

// The braille of a small table of pictures at every scale: the character
// every cell of the picture holds, given as the one most cells hold and
// the cells that differ from it.
TEST(PreviewPictureTest, BrailleDotsFollowTheInkAtEveryScale) {
  struct Case {
    std::string what;
    std::function<bool(int, int)> ink;
    // By scale: the character of most cells, and the others by cell.
    std::map<PreviewScale,
             std::pair<char32_t, std::map<std::pair<int, int>, char32_t>>>
        expected;
  };
  const auto everywhere = [](char32_t c) {
    return std::map<
        PreviewScale,
        std::pair<char32_t, std::map<std::pair<int, int>, char32_t>>>{
        {PreviewScale::kFull, {c, {}}},
        {PreviewScale::kHalf, {c, {}}},
        {PreviewScale::kQuarter, {c, {}}}};
  };
  const auto one_cell = [](char32_t c, int full_x, int full_y, int half_x,
                           int half_y, int quarter_x, int quarter_y) {
    return std::map<
        PreviewScale,
        std::pair<char32_t, std::map<std::pair<int, int>, char32_t>>>{
        {PreviewScale::kFull, {U'\u2800', {{{full_x, full_y}, c}}}},
        {PreviewScale::kHalf, {U'\u2800', {{{half_x, half_y}, c}}}},
        {PreviewScale::kQuarter, {U'\u2800', {{{quarter_x, quarter_y}, c}}}}};
  };
  const std::vector<Case> kCases = {
      {"all ink", [](int, int) { return true; }, everywhere(U'\u28FF')},
      {"all paper", [](int, int) { return false; }, everywhere(U'\u2800')},
      // Dots 1, 5, 3 and 8 at full size; every 2 x 2 square holds ink.
      {"checkerboard",
       [](int x, int y) { return (x + y) % 2 == 0; },
       {{PreviewScale::kFull, {U'\u2895', {}}},
        {PreviewScale::kHalf, {U'\u28FF', {}}},
        {PreviewScale::kQuarter, {U'\u28FF', {}}}}},
      {"top left pixel", [](int x, int y) { return x == 0 && y == 0; },
       one_cell(U'\u2801', 1, 1, 1, 1, 1, 1)},
      {"top right pixel", [](int x, int y) { return x == 255 && y == 0; },
       one_cell(U'\u2808', 128, 1, 64, 1, 32, 1)},
      {"bottom left pixel", [](int x, int y) { return x == 0 && y == 191; },
       one_cell(U'\u2840', 1, 48, 1, 24, 1, 12)},
      {"bottom right pixel", [](int x, int y) { return x == 255 && y == 191; },
       one_cell(U'\u2880', 128, 48, 64, 24, 32, 12)},
  };
  for (const Case& c : kCases) {
    const PreviewContent content = PictureContent(PictureWhere(c.ink));
    for (const ScaleArea& area : kScaleAreas) {
      text::TextScreen screen(area.columns, area.rows);
      DrawPreview(screen, content, text::PreviewGlyphs::kBraille);
      const auto& [usual, others] = c.expected.at(area.scale);
      int wrong = 0;
      for (int row = 1; row <= PictureRows(area.scale); ++row) {
        for (int column = 1; column <= PictureColumns(area.scale); ++column) {
          const auto other = others.find({column, row});
          const char32_t expected =
              other == others.end() ? usual : other->second;
          if (CharacterAt(screen, column, row) != expected && ++wrong <= 3) {
            ADD_FAILURE() << c.what << " at " << area.columns << " x "
                          << area.rows << ": cell " << column << "," << row
                          << " holds U+" << std::hex
                          << static_cast<unsigned>(
                                 CharacterAt(screen, column, row))
                          << ", not U+" << static_cast<unsigned>(expected);
          }
          EXPECT_EQ(screen.At(column, row).attribute, kPictureAttribute);
        }
      }
    }
  }
}

TEST(PreviewPictureTest, TheCaptionNamesTheScaleAndTheFormBelowThePicture) {
  const PreviewContent content =
      PictureContent(PictureWhere([](int x, int y) { return x == y; }));
  const std::pair<ScaleArea, std::string> kCases[] = {
      {{PreviewScale::kFull, 130, 50},
       "1:1  Windows bitmap, 40-byte header, bottom-up"},
      {{PreviewScale::kHalf, 70, 30},
       "1:2  Windows bitmap, 40-byte header, bottom-up"},
      // Too long for the quarter's width: in fewer words.
      {{PreviewScale::kQuarter, 32, 13}, "1:4  BMP, bottom-up"},
  };
  for (const auto& [area, caption] : kCases) {
    text::TextScreen screen(area.columns, area.rows);
    DrawPreview(screen, content, text::PreviewGlyphs::kBraille);
    const int row = PictureRows(area.scale) + 1;
    EXPECT_EQ(screen.RowText(row).substr(0, caption.size()), caption)
        << area.columns << " x " << area.rows;
    EXPECT_EQ(screen.At(1, row).attribute, kPreviewTextAttribute);
    // Nothing right of the picture.
    if (area.columns > PictureColumns(area.scale)) {
      EXPECT_EQ(screen.At(PictureColumns(area.scale) + 1, 1).glyph, " ");
    }
  }
}

// The quarter's caption once wrapped over two or three lines of its 32 to
// 63 columns (terminals of 113 to 144). It takes one line at every width and
// scale, in glyphs of either kind: the form in full where it fits, in fewer
// words where not, and cut to the width where not even those fit; the rows
// below stay blank.
TEST(PreviewPictureTest, TheCaptionTakesOneLineAtEveryWidth) {
  struct Form {
    std::string form;
    std::string short_form;
  };
  const Form kForms[] = {
      {"Windows bitmap, 40-byte header, bottom-up", "BMP, bottom-up"},
      {"Windows bitmap, 124-byte header, bottom-up, index 1 is ink",
       "BMP, bottom-up, 1 is ink"},
      {"Raw pixel rows from byte 62, bottom-up", "Raw rows, bottom-up"},
  };
  PreviewContent content =
      PictureContent(PictureWhere([](int x, int y) { return x == y; }));
  for (const text::PreviewGlyphs glyphs :
       {text::PreviewGlyphs::kBraille, text::PreviewGlyphs::kHalfBlocks}) {
    for (const Form& form : kForms) {
      content.form = form.form;
      content.short_form = form.short_form;
      for (int columns = 32; columns <= 160; ++columns) {
        SCOPED_TRACE(form.form + " at " + std::to_string(columns));
        // The most rows the largest scale of this width leaves below it.
        const int rows = columns >= 128 ? 50 : columns >= 64 ? 30 : 20;
        text::TextScreen screen(columns, rows);
        DrawPreview(screen, content, glyphs);
        const PreviewScale scale =
            ChoosePreviewScale(kPictureWidth, kPictureHeight, columns, rows);
        const int row = PictureRows(scale) + 1;
        const std::string label = ScaleLabel(scale, glyphs) + "  ";
        const bool fits =
            static_cast<int>(label.size() + form.form.size()) < columns;
        const std::string caption =
            label + (fits ? form.form : form.short_form);
        EXPECT_EQ(screen.RowText(row),
                  caption + std::string(columns - caption.size(), ' '));
        for (int below = row + 1; below <= rows; ++below) {
          ASSERT_EQ(screen.RowText(below), std::string(columns, ' '))
              << "row " << below;
        }
      }
    }
  }
  // The full form wherever the half or the whole scale is shown.
  for (const ScaleArea& area : kScaleAreas) {
    if (area.scale == PreviewScale::kQuarter) continue;
    text::TextScreen screen(area.columns, area.rows);
    DrawPreview(screen, content, text::PreviewGlyphs::kBraille);
    EXPECT_NE(screen.RowText(area.rows).find(content.form), std::string::npos);
  }
  // Where not even the fewer words fit, they are cut to the width.
  content.short_form = std::string(40, 's');
  text::TextScreen screen(32, 13);
  DrawPreview(screen, content, text::PreviewGlyphs::kBraille);
  EXPECT_EQ(screen.RowText(13), "1:4  " + std::string(26, 's') + " ");
  // Without glyphs for the picture the form alone is the first line, by
  // the same rule.
  content.short_form = "Raw rows, bottom-up";
  DrawPreview(screen, content, text::PreviewGlyphs::kNone);
  EXPECT_EQ(screen.RowText(1), "Raw rows, bottom-up" + std::string(13, ' '));
  EXPECT_EQ(screen.RowText(2), std::string(32, ' '));
}

TEST(PreviewPictureTest, HalfBlocksShowTheSameCellsAtHalfTheResolution) {
  text::TextScreen screen(128, 49);
  const PreviewContent corners = PictureContent(PictureWhere([](int x, int y) {
    return (x == 0 && y == 0) || (x == 255 && y == 191);
  }));
  DrawPreview(screen, corners, text::PreviewGlyphs::kHalfBlocks);
  EXPECT_EQ(CharacterAt(screen, 1, 1), U'\u2580');
  EXPECT_EQ(CharacterAt(screen, 128, 48), U'\u2584');
  EXPECT_EQ(CharacterAt(screen, 2, 1), U' ');
  EXPECT_EQ(screen.RowText(49).substr(0, 4), "1:2 ");

  DrawPreview(screen, PictureContent(PictureWhere([](int x, int y) {
                return (x + y) % 2 == 0;
              })),
              text::PreviewGlyphs::kHalfBlocks);
  for (int column = 1; column <= 128; ++column) {
    EXPECT_EQ(CharacterAt(screen, column, 30), U'\u2588');
  }
}

TEST(PreviewPictureTest, WithoutGlyphsForThePictureOnlyTheFormIsShown) {
  text::TextScreen screen(64, 25);
  DrawPreview(screen,
              PictureContent(PictureWhere([](int, int) { return true; })),
              text::PreviewGlyphs::kNone);
  EXPECT_EQ(screen.RowText(1).substr(0, 41),
            "Windows bitmap, 40-byte header, bottom-up");
  for (int row = 2; row <= 25; ++row) {
    EXPECT_EQ(screen.RowText(row), std::string(64, ' ')) << row;
  }
}

// The colours of a Spectrum screen's squares: 32 x 24 of them.
constexpr int kSquareColumns = 32;
constexpr int kSquareRows = 24;

// A picture whose ink is denser in some squares than in others, so that of
// two squares one cell covers either can hold more of its ink.
bool PatternInk(int x, int y) {
  const unsigned mix = static_cast<unsigned>(x * 37 + y * 91) ^
                       static_cast<unsigned>((x / 4) * (y / 3) * 13);
  return mix % 7 < static_cast<unsigned>((x / 8 + y / 8) % 4);
}

// The screen's squares, each of the 256 attribute bytes in three of them.
PreviewContent ColourContent() {
  PreviewContent content = PictureContent(PictureWhere(PatternInk));
  content.colours.resize(kSquareColumns * kSquareRows);
  content.square_width = 8;
  content.square_height = 8;
  for (std::size_t i = 0; i < content.colours.size(); ++i) {
    content.colours[i] = static_cast<std::uint8_t>((i * 7) % 256);
  }
  return content;
}

// The ink dots of a cell that lie in square row `square_y`, worked out from
// the pixels: a dot is `dot` x `dot` pixels, set where any of them is ink.
int InkDotsInSquareRow(int cell_x, int cell_y, int dots_across, int dots_down,
                       int dot, int square_y) {
  int ink = 0;
  for (int dy = 0; dy < dots_down; ++dy) {
    const int top = (cell_y * dots_down + dy) * dot;
    if (top / 8 != square_y) continue;
    for (int dx = 0; dx < dots_across; ++dx) {
      const int left = (cell_x * dots_across + dx) * dot;
      bool set = false;
      for (int y = top; y < top + dot; ++y) {
        for (int x = left; x < left + dot; ++x) set = set || PatternInk(x, y);
      }
      if (set) ++ink;
    }
  }
  return ink;
}

// Each cell of the picture shows its attribute cell's ink as foreground
// and paper as background (swapped in the second half of FLASH), in
// braille and in half blocks at every scale. A cell over two attribute
// cells (1:4 in braille, the half blocks' 1:8) takes the upper one's unless
// the lower holds more of its ink dots; the fixture has both, and ties.
TEST(PreviewColoursTest, EachCellShowsItsAttributeCellsInkAndPaper) {
  const PreviewContent content = ColourContent();
  for (const text::PreviewGlyphs glyphs :
       {text::PreviewGlyphs::kBraille, text::PreviewGlyphs::kHalfBlocks}) {
    const bool braille = glyphs == text::PreviewGlyphs::kBraille;
    for (const ScaleArea& area : kScaleAreas) {
      const int divisor = static_cast<int>(area.scale);
      const int dot = divisor * (braille ? 1 : 2);
      const int across = braille ? 2 : 1;
      const int down = braille ? 4 : 2;
      for (const bool swapped : {false, true}) {
        SCOPED_TRACE(ScaleLabel(area.scale, glyphs) +
                     (swapped ? ", flash swapped" : ""));
        text::TextScreen screen(area.columns, area.rows);
        DrawPreview(screen, content, PictureLook{glyphs, true, swapped});
        int lower_taken = 0;
        int ties = 0;
        int wrong = 0;
        for (int cy = 0; cy < PictureRows(area.scale); ++cy) {
          for (int cx = 0; cx < PictureColumns(area.scale); ++cx) {
            const int square_x = cx * across * dot / 8;
            int square_y = cy * down * dot / 8;
            if (down * dot > 8) {
              const int upper =
                  InkDotsInSquareRow(cx, cy, across, down, dot, square_y);
              const int lower =
                  InkDotsInSquareRow(cx, cy, across, down, dot, square_y + 1);
              if (lower > upper) {
                ++square_y;
                ++lower_taken;
              } else if (lower == upper) {
                ++ties;
              }
            }
            const std::uint8_t byte =
                content.colours[square_y * kSquareColumns + square_x];
            const bool flip = swapped && (byte & 0x80) != 0;
            const int ink = (byte & 7) | (byte & 0x40 ? 8 : 0);
            const int paper = (byte >> 3 & 7) | (byte & 0x40 ? 8 : 0);
            // A cell of ink dots alone is a blank in the ink, one of
            // paper alone a blank in the paper.
            int ink_dots = 0;
            for (int y = cy * down * dot / 8;
                 y <= ((cy + 1) * down * dot - 1) / 8; ++y) {
              ink_dots += InkDotsInSquareRow(cx, cy, across, down, dot, y);
            }
            const bool all_ink = ink_dots == across * down;
            const bool all_paper = ink_dots == 0;
            const int shown_ink = flip ? paper : ink;
            const int shown_paper = flip ? ink : paper;
            const text::Cell& cell = screen.At(cx + 1, cy + 1);
            if ((text::PictureForeground(cell.picture) !=
                     (all_paper ? shown_paper : shown_ink) ||
                 text::PictureBackground(cell.picture) !=
                     (all_ink ? shown_ink : shown_paper) ||
                 cell.picture == text::kNoPictureColours ||
                 ((all_ink || all_paper) != (cell.glyph == " "))) &&
                ++wrong <= 3) {
              ADD_FAILURE()
                  << "cell " << cx + 1 << "," << cy + 1 << " of attribute 0x"
                  << std::hex << static_cast<int>(byte) << " shows 0x"
                  << static_cast<int>(cell.picture);
            }
            EXPECT_EQ(cell.attribute, kPictureAttribute);
          }
        }
        if (down * dot > 8) {
          EXPECT_GT(lower_taken, 0);
          EXPECT_GT(ties, 0);
        }
        // Nothing beside or below the picture has colours of its own.
        for (int row = 1; row <= area.rows; ++row) {
          for (int column = 1; column <= area.columns; ++column) {
            if (row <= PictureRows(area.scale) &&
                column <= PictureColumns(area.scale)) {
              continue;
            }
            ASSERT_EQ(screen.At(column, row).picture, text::kNoPictureColours)
                << column << "," << row;
          }
        }
      }
    }
  }
}

// A cell in colours whose dots are all ink is a blank in the ink alone,
// and one of paper alone a blank in the paper, at every scale, in braille
// and half blocks, in both halves of FLASH: the glyph of eight dots left
// gaps of paper between them. A checkerboard band is mixed at 1:1 in
// braille, and solid ink wherever a dot stands for more than a pixel.
TEST(PreviewColoursTest, CellsOfInkOrPaperAloneAreSolidBlanks) {
  PreviewContent content = PictureContent(PictureWhere(
      [](int x, int y) { return x < 128 || (x < 192 && (x + y) % 2 == 0); }));
  content.square_width = 8;
  content.square_height = 8;
  // Bright blue ink on bright yellow paper, flashing.
  content.colours.assign(std::size_t{kSquareColumns} * kSquareRows, 0xF1);
  for (const text::PreviewGlyphs glyphs :
       {text::PreviewGlyphs::kBraille, text::PreviewGlyphs::kHalfBlocks}) {
    const bool braille = glyphs == text::PreviewGlyphs::kBraille;
    for (const ScaleArea& area : kScaleAreas) {
      for (const bool swapped : {false, true}) {
        SCOPED_TRACE(ScaleLabel(area.scale, glyphs) +
                     (swapped ? ", flash swapped" : ""));
        text::TextScreen screen(area.columns, area.rows);
        DrawPreview(screen, content, PictureLook{glyphs, true, swapped});
        const int ink = swapped ? 14 : 9;
        const int paper = swapped ? 9 : 14;
        const int columns = PictureColumns(area.scale);
        const bool mixed_band = braille && area.scale == PreviewScale::kFull;
        int wrong = 0;
        for (int row = 1; row <= PictureRows(area.scale); ++row) {
          for (int column = 1; column <= columns; ++column) {
            // The ink half, the band, the paper quarter.
            const int part = (column - 1) * 4 / columns;
            const bool mixed = part == 2 && mixed_band;
            const int foreground = part == 3 ? paper : ink;
            const int background =
                part < 2 || (part == 2 && !mixed_band) ? ink : paper;
            const text::Cell& cell = screen.At(column, row);
            if ((mixed ? cell.glyph != "\u2895" : cell.glyph != " ") ||
                text::PictureForeground(cell.picture) != foreground ||
                text::PictureBackground(cell.picture) != background) {
              if (++wrong <= 3) {
                ADD_FAILURE() << "cell " << column << "," << row << " holds '"
                              << cell.glyph << "' in 0x" << std::hex
                              << static_cast<int>(cell.picture);
              }
            }
            EXPECT_EQ(cell.attribute, kPictureAttribute);
          }
        }
      }
    }
  }
}

// Squares one pixel high, as cells 8 x 1 are: a braille cell at 1:1 covers
// four of them and shows the one holding most of its ink, here the third
// row of every four, in its colours alone.
TEST(PreviewColoursTest, SquaresOfAnyHeightGiveTheirColours) {
  PreviewContent content =
      PictureContent(PictureWhere([](int, int y) { return y % 4 == 2; }));
  content.square_width = 8;
  content.square_height = 1;
  content.colours.resize(std::size_t{kSquareColumns} * kPictureHeight);
  for (std::size_t i = 0; i < content.colours.size(); ++i) {
    // Ink and paper that change with the row, never the same.
    const auto y = static_cast<int>(i / kSquareColumns);
    content.colours[i] = static_cast<std::uint8_t>(y % 7 | (y % 7 + 1) << 3);
  }
  text::TextScreen screen(130, 50);
  DrawPreview(screen, content,
              PictureLook{text::PreviewGlyphs::kBraille, true, false});
  ASSERT_EQ(PictureColumns(PreviewScale::kFull), 128);
  for (int cy = 0; cy < PictureRows(PreviewScale::kFull); ++cy) {
    const int row = cy * 4 + 2;
    for (int cx = 0; cx < PictureColumns(PreviewScale::kFull); cx += 5) {
      const text::PictureColours cell = screen.At(cx + 1, cy + 1).picture;
      ASSERT_EQ(text::PictureForeground(cell), row % 7) << cx << "," << cy;
      ASSERT_EQ(text::PictureBackground(cell), row % 7 + 1) << cx << "," << cy;
    }
  }
}

// A picture without colours of its own, or a terminal that shows none,
// keeps the plain look: the dots in kPictureAttribute alone.
TEST(PreviewColoursTest, WithoutColoursThePictureKeepsItsPlainLook) {
  PreviewContent plain = ColourContent();
  plain.colours.clear();
  const PreviewContent coloured = ColourContent();
  const struct {
    const PreviewContent& content;
    bool colours;
  } kCases[] = {{plain, true}, {coloured, false}};
  for (const auto& c : kCases) {
    text::TextScreen with_look(64, 25);
    DrawPreview(with_look, c.content,
                PictureLook{text::PreviewGlyphs::kBraille, c.colours, true});
    text::TextScreen plain_look(64, 25);
    DrawPreview(plain_look, plain, text::PreviewGlyphs::kBraille);
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(with_look.RowText(row), plain_look.RowText(row)) << row;
      EXPECT_EQ(with_look.RowAttributes(row), plain_look.RowAttributes(row));
      EXPECT_EQ(with_look.RowPictureColours(row),
                std::vector<text::PictureColours>(64, text::kNoPictureColours));
    }
  }
  EXPECT_FALSE(Flashes(plain));
  EXPECT_TRUE(Flashes(coloured));
}

// The key names the colours on the line below the caption, in fewer words
// where the area is narrow, and after the form when no row is left below;
// at 1:4 a note says which attribute cell each cell shows.
TEST(PreviewColoursTest, TheKeyFollowsTheCaption) {
  PreviewContent content = ColourContent();
  content.form = "6912 bytes, 12 cells flash";
  content.short_form = "6912 bytes";
  content.key = "INK 0 PAPER 7 BRIGHT 0, INK 2 PAPER 6 BRIGHT 1";
  content.short_key = "2 attributes";
  const PictureLook look{text::PreviewGlyphs::kBraille, true, false};
  {
    text::TextScreen screen(70, 30);
    DrawPreview(screen, content, look);
    EXPECT_EQ(screen.RowText(25).substr(0, 31),
              "1:2  6912 bytes, 12 cells flash");
    EXPECT_EQ(screen.RowText(26).substr(0, content.key.size() + 1),
              content.key + " ");
    EXPECT_EQ(screen.RowText(27), std::string(70, ' '));
  }
  {
    // The half scale with no row below the caption: the key after the form.
    text::TextScreen screen(90, 25);
    DrawPreview(screen, content, look);
    EXPECT_EQ(screen.RowText(25).substr(0, 33 + content.key.size()),
              "1:2  6912 bytes, 12 cells flash  " + content.key);
    // In fewer words where it does not fit there, and left out where not
    // even those do.
    text::TextScreen narrow(64, 25);
    DrawPreview(narrow, content, look);
    EXPECT_EQ(narrow.RowText(25), "1:2  6912 bytes, 12 cells flash  " +
                                      content.short_key + std::string(19, ' '));
    content.short_key = std::string(40, 'k');
    DrawPreview(narrow, content, look);
    EXPECT_EQ(narrow.RowText(25),
              "1:2  6912 bytes, 12 cells flash" + std::string(33, ' '));
    content.short_key = "2 attributes";
  }
  {
    text::TextScreen screen(40, 25);
    DrawPreview(screen, content, look);
    EXPECT_EQ(screen.RowText(13).substr(0, 32),
              "1:4  6912 bytes, 12 cells flash ");
    EXPECT_EQ(screen.RowText(14), "2 attributes" + std::string(28, ' '));
    std::string note;
    for (int row = 15; row <= 25; ++row) {
      std::string text = screen.RowText(row);
      text.erase(text.find_last_not_of(' ') + 1);
      if (!text.empty()) note += (note.empty() ? "" : " ") + text;
    }
    EXPECT_EQ(note, kTwoSquaresNote);
    // Without colours shown, no note: no cell shows one of two.
    DrawPreview(screen, content, PictureLook{text::PreviewGlyphs::kBraille});
    EXPECT_EQ(screen.RowText(14), "2 attributes" + std::string(28, ' '));
    EXPECT_EQ(screen.RowText(15), std::string(40, ' '));
  }
}

TEST(PreviewTextTest, ParagraphsWrapAtSpacesInTheirColourAndNeverScroll) {
  PreviewContent content;
  content.lines = {
      {"The source file is not 256x192 monochrome.", kRejectionAttribute},
      {"It is 100 bytes long.", kRejectionAttribute},
      {std::string(400, 'x')},
  };
  text::TextScreen screen(32, 13);
  DrawPreview(screen, content, text::PreviewGlyphs::kBraille);
  EXPECT_EQ(screen.RowText(1), "The source file is not 256x192  ");
  EXPECT_EQ(screen.RowText(2), "monochrome.                     ");
  EXPECT_EQ(screen.RowText(3), "It is 100 bytes long.           ");
  EXPECT_EQ(screen.At(1, 1).attribute, kRejectionAttribute);
  EXPECT_EQ(screen.At(1, 3).attribute, kRejectionAttribute);
  // A word longer than a line is broken; the text stops at the last row,
  // which is never filled to its last cell.
  EXPECT_EQ(screen.RowText(4), std::string(31, 'x') + " ");
  EXPECT_EQ(screen.RowText(13), std::string(31, 'x') + " ");
  EXPECT_EQ(screen.At(1, 4).attribute, kPreviewTextAttribute);
}

TEST(PreviewTextTest, ARedrawReplacesEverythingThatWasThere) {
  text::TextScreen screen(64, 25);
  DrawPreview(screen,
              PictureContent(PictureWhere([](int, int) { return true; })),
              text::PreviewGlyphs::kBraille);
  PreviewContent text;
  text.lines = {{"3 .bmp files"}};
  DrawPreview(screen, text, text::PreviewGlyphs::kBraille);
  EXPECT_EQ(screen.RowText(1), "3 .bmp files" + std::string(52, ' '));
  for (int row = 2; row <= 25; ++row) {
    EXPECT_EQ(screen.RowText(row), std::string(64, ' ')) << row;
    EXPECT_EQ(screen.At(1, row).attribute, kPreviewTextAttribute);
  }
}

TEST(PreviewTextTest, WideCharactersAreWrappedWhole) {
  PreviewContent content;
  content.lines = {{"\u65E5\u672C\u8A9E\u65E5\u672C\u8A9E"}};
  text::TextScreen screen(6, 13);
  DrawPreview(screen, content, text::PreviewGlyphs::kBraille);
  // Five cells a line: two wide characters and a blank.
  EXPECT_EQ(screen.RowText(1), "\u65E5\u672C  ");
  EXPECT_EQ(screen.RowText(2), "\u8A9E\u65E5  ");
  EXPECT_EQ(screen.RowText(3), "\u672C\u8A9E  ");
}

}  // namespace
}  // namespace morvane::preview
