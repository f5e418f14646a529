#include "svg_writer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace morvane::screenshot {
namespace {

constexpr Rgb kGrey{0xAA, 0xAA, 0xAA};
constexpr Rgb kBlue{0x00, 0x00, 0xAA};
constexpr Rgb kYellow{0xFF, 0xFF, 0x55};

ScreenPicture Blank(int columns, int rows) {
  ScreenPicture picture;
  picture.columns = columns;
  picture.rows = rows;
  picture.cells.assign(static_cast<std::size_t>(columns * rows),
                       PictureCell{" ", 1, kGrey, Rgb{}, false});
  return picture;
}

void Put(ScreenPicture& picture, int column, int row, std::string text,
         Rgb foreground = kGrey, Rgb background = Rgb{}) {
  PictureCell& cell =
      picture.cells[static_cast<std::size_t>(row * picture.columns + column)];
  cell.text = std::move(text);
  cell.foreground = foreground;
  cell.background = background;
}

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (auto at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

TEST(PictureToSvg, SizeIsTenByTwentyUnitsACell) {
  const std::string svg = PictureToSvg(Blank(80, 25), "t");
  EXPECT_NE(svg.find("width=\"800\" height=\"500\""), std::string::npos);
  EXPECT_NE(svg.find("viewBox=\"0 0 800 500\""), std::string::npos);
}

// A file name shown on the screen may hold any of XML's special characters;
// written raw they would make the image unreadable.
TEST(PictureToSvg, EscapesTextAndTitle) {
  ScreenPicture picture = Blank(6, 1);
  const char* kSpecial[] = {"<", ">", "&", "\"", "'", "\x1B"};
  for (int i = 0; i < 6; ++i) Put(picture, i, 0, kSpecial[i]);
  const std::string svg = PictureToSvg(picture, "a <b> & c");

  EXPECT_NE(svg.find("<title>a &lt;b&gt; &amp; c</title>"), std::string::npos);
  EXPECT_NE(svg.find("textLength=\"60\" fill=\"#AAAAAA\">"
                     "&lt;&gt;&amp;&quot;&apos;\xEF\xBF\xBD</text>"),
            std::string::npos)
      << svg;
  EXPECT_EQ(svg.find('\x1B'), std::string::npos);
}

// Each run of adjacent characters starts at its first cell and is stretched
// over its cells, so the columns stay put whatever font shows the image.
TEST(PictureToSvg, WritesRunsOfAdjacentCharactersAtTheirCells) {
  ScreenPicture picture = Blank(10, 2);
  Put(picture, 2, 1, "O");
  Put(picture, 3, 1, "K");
  Put(picture, 7, 1, "!");
  const std::string svg = PictureToSvg(picture, "t");
  EXPECT_NE(svg.find("<text x=\"20\" y=\"35\" textLength=\"20\" "
                     "fill=\"#AAAAAA\">OK</text>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<text x=\"70\" y=\"35\" fill=\"#AAAAAA\">!</text>"),
            std::string::npos)
      << svg;
  EXPECT_EQ(Count(svg, "<text"), 2);
}

TEST(PictureToSvg, SplitsRunsByColourAndWeight) {
  ScreenPicture picture = Blank(4, 1);
  Put(picture, 0, 0, "a");
  Put(picture, 1, 0, "b", kYellow);
  Put(picture, 2, 0, "c");
  Put(picture, 3, 0, "d");
  picture.cells[3].bold = true;
  const std::string svg = PictureToSvg(picture, "t");
  EXPECT_NE(svg.find("<text x=\"0\" y=\"15\" fill=\"#AAAAAA\">a</text>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<text x=\"10\" y=\"15\" fill=\"#FFFF55\">b</text>"),
            std::string::npos);
  EXPECT_NE(svg.find("<text x=\"20\" y=\"15\" fill=\"#AAAAAA\">c</text>"),
            std::string::npos);
  EXPECT_NE(svg.find("<text x=\"30\" y=\"15\" fill=\"#AAAAAA\" "
                     "font-weight=\"bold\">d</text>"),
            std::string::npos);
}

TEST(PictureToSvg, MergesBackgroundRunsAndLeavesBlackToTheScreen) {
  ScreenPicture picture = Blank(8, 2);
  for (int column = 1; column < 5; ++column) {
    Put(picture, column, 1, " ", kGrey, kBlue);
  }
  Put(picture, 6, 1, " ", kGrey, kYellow);
  const std::string svg = PictureToSvg(picture, "t");
  EXPECT_NE(svg.find("<rect x=\"10\" y=\"20\" width=\"40\" height=\"20\" "
                     "fill=\"#0000AA\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<rect x=\"60\" y=\"20\" width=\"10\" height=\"20\" "
                     "fill=\"#FFFF55\"/>"),
            std::string::npos);
  // The screen's own black rectangle and the two runs.
  EXPECT_EQ(Count(svg, "<rect "), 3);
}

// The frame is drawn as lines, so that it joins up in any font; none of its
// characters may also appear as text.
TEST(PictureToSvg, DrawsFrameAndArrowsAsShapes) {
  const char* kShapes[] = {"─", "│", "═", "║", "╔", "╗", "╚", "╝", "►", "◄"};
  ScreenPicture picture = Blank(10, 1);
  for (int i = 0; i < 10; ++i) Put(picture, i, 0, kShapes[i], kYellow);
  const std::string svg = PictureToSvg(picture, "t");
  for (const char* shape : kShapes) {
    EXPECT_EQ(svg.find(shape), std::string::npos) << shape;
  }
  EXPECT_EQ(Count(svg, "<text"), 0);
  EXPECT_EQ(Count(svg, "<polygon"), 2);
  // ═ in cell 2: two strokes across the cell, 3 units above and below the
  // middle.
  EXPECT_NE(svg.find("M20 7L30 7M20 13L30 13"), std::string::npos) << svg;
  // ╔ in cell 4: its outer stroke turns down at the left.
  EXPECT_NE(svg.find("M50 7L42 7L42 20"), std::string::npos) << svg;
  EXPECT_NE(svg.find("stroke=\"#FFFF55\""), std::string::npos);
}

// Braille is drawn as dots in their cells: fonts give its characters
// uneven widths, and a run of them set as text drifts out of its cells.
TEST(PictureToSvg, DrawsBrailleAsDots) {
  ScreenPicture picture = Blank(3, 1);
  Put(picture, 0, 0, "\u2801");  // dot 1: top left
  Put(picture, 1, 0, "\u2880");  // dot 8: bottom right
  Put(picture, 2, 0, "\u2800");  // no dots
  const std::string svg = PictureToSvg(picture, "t");
  EXPECT_NE(
      svg.find("<path fill=\"#AAAAAA\" d=\"M1 1h3v3h-3zM16 16h3v3h-3z\"/>"),
      std::string::npos)
      << svg;
  EXPECT_EQ(svg.find("\u2801"), std::string::npos);
  EXPECT_EQ(svg.find("\u2800"), std::string::npos);
}

TEST(PictureToSvg, KeepsCombiningMarksWithTheirCharacter) {
  ScreenPicture picture = Blank(3, 1);
  Put(picture, 1, 0, "e\xCC\x81");  // e and a combining acute accent
  Put(picture, 2, 0, "x");
  const std::string svg = PictureToSvg(picture, "t");
  EXPECT_NE(svg.find("<text x=\"10\" y=\"15\" textLength=\"20\" "
                     "fill=\"#AAAAAA\">e\xCC\x81x</text>"),
            std::string::npos)
      << svg;
}

TEST(PictureToSvg, CountsBothHalvesOfAWideCharacter) {
  ScreenPicture picture = Blank(4, 1);
  Put(picture, 1, 0, "\xE7\x8C\xAB");  // a CJK character, two cells wide
  picture.cells[1].width = 2;
  picture.cells[2].text.clear();
  picture.cells[2].width = 0;
  Put(picture, 3, 0, "x");
  const std::string svg = PictureToSvg(picture, "t");
  EXPECT_NE(svg.find("<text x=\"10\" y=\"15\" textLength=\"30\" "
                     "fill=\"#AAAAAA\">\xE7\x8C\xAB"
                     "x</text>"),
            std::string::npos)
      << svg;
}

}  // namespace
}  // namespace morvane::screenshot
