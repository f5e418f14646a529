#include "spectrum/exact_picture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spectrum/colour_screen.hpp"
#include "spectrum/palette_colours.hpp"

namespace morvane::spectrum {
namespace {

// Palette index `index` drawn with the normal level `normal`.
Rgb Drawn(int index, std::uint8_t normal = kNormalLevel) {
  const std::uint8_t level = index & kBrightIndex ? 0xFF : normal;
  return Rgb{static_cast<std::uint8_t>(index & 2 ? level : 0),
             static_cast<std::uint8_t>(index & 4 ? level : 0),
             static_cast<std::uint8_t>(index & 1 ? level : 0)};
}

Picture Filled(int index) {
  Picture picture(256, 192);
  for (Rgb& pixel : picture.pixels()) pixel = Drawn(index);
  return picture;
}

// Every ink, paper and BRIGHT in turn, cell by cell (each of the 128 six
// times), ink where a pattern that differs from cell to cell puts it.
Picture AllCombinations(std::uint8_t normal) {
  Picture picture(256, 192);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      const int cell = (y / 8) * 32 + x / 8;
      const int combination = cell % 128;
      const int ink = combination & 7;
      const int paper = (combination >> 3) & 7;
      const int bright = combination & 64 ? kBrightIndex : 0;
      const bool is_ink = (x + 2 * y + cell) % 3 == 0 || (x % 8 == y % 8);
      picture.at(x, y) = Drawn((is_ink ? ink : paper) | bright, normal);
    }
  }
  return picture;
}

// The screen's pixels as drawn colours: lossless means they equal the
// picture's, level for level where the picture uses 0xC0.
void ExpectShows(const AttributedScreen& screen, const Picture& picture,
                 std::uint8_t normal, const std::string& what) {
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      ASSERT_EQ(Drawn(screen.ColourAt(x, y), normal), picture.at(x, y))
          << what << " at " << x << "," << y;
    }
  }
}

TEST(ExactPictureTest, EveryInkPaperAndBrightComesBackPixelForPixel) {
  for (const std::uint8_t normal : {0xC0, 0xCD, 0xD7, 0xB0, 0xE8}) {
    const Picture picture = AllCombinations(normal);
    const std::string what = "normal level " + std::to_string(normal);
    EXPECT_TRUE(ExactFaults(picture, BrightMode::kAuto).empty()) << what;
    const std::optional<AttributedScreen> screen =
        ExactScreen(picture, BrightMode::kAuto);
    ASSERT_TRUE(screen) << what;
    ExpectShows(*screen, picture, normal, what);
    // Whatever the dither.
    for (const Dither dither : {Dither::kNone, Dither::kFloydSteinberg,
                                Dither::kAtkinson, Dither::kOrdered}) {
      ColourOptions options;
      options.dither = dither;
      EXPECT_EQ(ConvertToColourScreen(picture, options).display,
                screen->display)
          << what;
      EXPECT_EQ(ConvertToColourScreen(picture, options).attributes,
                screen->attributes)
          << what;
    }
  }
}

TEST(ExactPictureTest, ChannelsNearTheirLevelsAreSpectrumColours) {
  struct Case {
    Rgb pixel;
    bool accepted;
  };
  const Case cases[] = {
      {{0x10, 0x08, 0x00}, true},   // black, a little off
      {{0x00, 0xB8, 0xBC}, true},   // cyan at a low normal level
      {{0xE6, 0xEF, 0x00}, true},   // yellow at a high normal level
      {{0xF8, 0xFF, 0xF4}, true},   // bright white
      {{0x00, 0x00, 0x60}, false},  // dark blue: no level
      {{0xC0, 0xFF, 0x00}, false},  // a normal and a bright channel
      {{0xA9, 0xEE, 0x00}, false},  // two normal levels far apart
      {{0x30, 0xC0, 0xC0}, false},  // red neither 0 nor a level
  };
  for (const Case& c : cases) {
    Picture picture = Filled(0);
    picture.at(100, 50) = c.pixel;
    EXPECT_EQ(ExactScreen(picture, BrightMode::kAuto).has_value(), c.accepted)
        << int{c.pixel.r} << "," << int{c.pixel.g} << "," << int{c.pixel.b};
  }
}

TEST(ExactPictureTest, CellsThatBreakTheRulesAreNamedInReadingOrder) {
  Picture picture = Filled(0);
  // Cell 12,5: black, red and blue.
  picture.at(96, 40) = Drawn(2);
  picture.at(103, 47) = Drawn(1);
  // Cell 0,0: red and BRIGHT red.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) picture.at(x, y) = Drawn(2);
  }
  picture.at(1, 0) = Drawn(10);
  // Cell 31,23: one pixel of no Spectrum colour.
  picture.at(250, 190) = Rgb{0x80, 0x40, 0x20};
  // Cell 5,1: two such pixels.
  picture.at(41, 9) = Rgb{0x55, 0x55, 0x55};
  picture.at(40, 10) = Rgb{1, 2, 0x99};
  // Cell 7,7: four colours, two of them BRIGHT.
  picture.at(56, 56) = Drawn(4);
  picture.at(57, 56) = Drawn(5);
  picture.at(58, 56) = Drawn(14);
  const std::vector<std::string> want = {
      "cell 0,0 (x 0-7, y 0-7): normal and BRIGHT colours",
      "cell 5,1 (x 40-47, y 8-15): 2 pixels are not Spectrum colours, the "
      "first 41,9 (#555555)",
      "cell 12,5 (x 96-103, y 40-47): 3 colours",
      "cell 7,7 (x 56-63, y 56-63): 4 colours; normal and BRIGHT colours",
      "cell 31,23 (x 248-255, y 184-191): pixel 250,190 is #804020, not a "
      "Spectrum colour",
  };
  EXPECT_EQ(ExactFaults(picture, BrightMode::kAuto), want);
  EXPECT_FALSE(ExactScreen(picture, BrightMode::kAuto));
}

TEST(ExactPictureTest, BrightOffAndOnAreRulesToo) {
  Picture picture = Filled(7);
  // Cell 2,0: BRIGHT green with a line of black.
  for (int y = 0; y < 8; ++y) {
    for (int x = 16; x < 24; ++x) picture.at(x, y) = Drawn(x == 17 ? 0 : 12);
  }
  EXPECT_TRUE(ExactScreen(picture, BrightMode::kAuto));
  const std::vector<std::string> off = ExactFaults(picture, BrightMode::kOff);
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0],
            "cell 2,0 (x 16-23, y 0-7): BRIGHT colours, but BRIGHT is off");
  const std::vector<std::string> on = ExactFaults(picture, BrightMode::kOn);
  ASSERT_EQ(on.size(), 767u);
  EXPECT_EQ(
      on[0],
      "cell 0,0 (x 0-7, y 0-7): colours without BRIGHT, but BRIGHT is on");
  // A black cell takes either.
  const Picture black = Filled(8);
  EXPECT_EQ(ExactScreen(black, BrightMode::kOn)->attributes[0], 0x47);
  EXPECT_EQ(ExactScreen(black, BrightMode::kOff)->attributes[0], 0x07);
}

TEST(ExactPictureTest, InkAndPaperAreChosenTheSameWayForEveryCell) {
  Picture picture = Filled(7);
  // Cell 1,0: BRIGHT yellow with black pixels.
  for (int y = 0; y < 8; ++y) {
    for (int x = 8; x < 16; ++x) picture.at(x, y) = Drawn(x == y + 8 ? 0 : 14);
  }
  // Cell 2,0: all black. Cell 3,0: green with magenta.
  for (int y = 0; y < 8; ++y) {
    for (int x = 16; x < 24; ++x) picture.at(x, y) = Drawn(0);
    for (int x = 24; x < 32; ++x) picture.at(x, y) = Drawn(y < 2 ? 4 : 3);
  }
  const std::optional<AttributedScreen> screen =
      ExactScreen(picture, BrightMode::kAuto);
  ASSERT_TRUE(screen);
  // One colour: paper, nothing set, and ink that would show on it.
  EXPECT_EQ(screen->AttributeAt(0, 0), Attribute(0x38));
  EXPECT_EQ(screen->display[0], 0x00);
  EXPECT_EQ(screen->AttributeAt(2, 0), Attribute(0x07));
  EXPECT_EQ(screen->display[2], 0x00);
  // Black with BRIGHT yellow: BRIGHT, black ink.
  EXPECT_EQ(screen->AttributeAt(1, 0), Attribute(0, 6, true));
  EXPECT_EQ(screen->display[1], 0x80);
  EXPECT_EQ(screen->display[256 + 1], 0x40);
  // The lower colour number is ink: magenta (3) on green (4).
  EXPECT_EQ(screen->AttributeAt(3, 0), Attribute(3, 4));
  EXPECT_EQ(screen->display[3], 0x00);
  EXPECT_EQ(screen->display[2 * 256 + 3], 0xFF);
}

TEST(ExactPictureTest, OnlyTheScreensSizeCanBeExact) {
  for (const auto& [width, height] :
       {std::pair{255, 192}, std::pair{256, 191}, std::pair{512, 384}}) {
    const Picture picture(width, height);
    EXPECT_FALSE(HasScreenSize(picture));
    EXPECT_FALSE(ExactScreen(picture, BrightMode::kAuto));
    EXPECT_TRUE(ExactFaults(picture, BrightMode::kAuto).empty());
  }
  EXPECT_TRUE(HasScreenSize(Picture(256, 192)));
}

}  // namespace
}  // namespace morvane::spectrum
