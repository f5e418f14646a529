/*
 * Checks the colour numbers, the packed screen and the dither matrix against values worked out by
 * hand. The screen tests write through SetInk and AttributeAt and then look at the raw bytes as
 * well as reading back, so a layout that is wrong in the same way in both directions still shows.
 */
#include "spectrum/palette_colours.hpp"

#include <gtest/gtest.h>

#include "spectrum/attributed_screen.hpp"
#include "spectrum/ordered_dither.hpp"

namespace morvane::spectrum {
namespace {

TEST(PaletteColoursTest, TheFifteenColoursOfTheSpectrum) {
  // In an index 1 is blue, 2 red, 4 green and 8 BRIGHT, which lifts 0xC0 to 0xFF; black has
  // nothing to lift, so 0 and 8 agree.
  struct Case {
    int index;
    Rgb srgb;
  };
  for (const Case& c :
       {Case{0, {0, 0, 0}}, Case{1, {0, 0, 0xC0}}, Case{2, {0xC0, 0, 0}},
        Case{4, {0, 0xC0, 0}}, Case{6, {0xC0, 0xC0, 0}},
        Case{7, {0xC0, 0xC0, 0xC0}}, Case{8, {0, 0, 0}}, Case{9, {0, 0, 0xFF}},
        Case{13, {0, 0xFF, 0xFF}}, Case{15, {0xFF, 0xFF, 0xFF}}}) {
    EXPECT_EQ(PaletteSrgb(c.index), c.srgb) << c.index;
    EXPECT_EQ(PaletteLinear()[static_cast<std::size_t>(c.index)],
              ToLinear(c.srgb))
        << c.index;
  }
}

TEST(AttributedScreenTest, LinesInterleaveAndTheLeftPixelIsTheTopBit) {
  AttributedScreen screen;
  screen.SetInk(9, 8, true);  // line 8 is 32 bytes in
  EXPECT_EQ(screen.display[32 + 1], 0x40);
  EXPECT_TRUE(screen.Ink(9, 8));
  EXPECT_FALSE(screen.Ink(8, 8));
  screen.SetInk(9, 8, false);
  EXPECT_EQ(screen.display[33], 0);
  screen.SetInk(255, 191, true);
  // The last line of the last third: 2 * 2048 + 7 * 256 + 7 * 32 + 31 = 6143.
  EXPECT_EQ(screen.display[6143], 0x01);
}

TEST(AttributedScreenTest, PixelsShowTheirCellsInkOrPaper) {
  AttributedScreen screen;
  screen.AttributeAt(3, 2) = Attribute(1, 6, true).byte();  // blue on yellow
  screen.SetInk(3 * 8, 2 * 8, true);
  EXPECT_EQ(screen.ColourAt(3 * 8, 2 * 8), 9);
  EXPECT_EQ(screen.ColourAt(3 * 8 + 1, 2 * 8), 14);
  // Paper 6 * 8, ink 1 and 0x40 for BRIGHT make 0x71.
  EXPECT_EQ(screen.attributes[2 * 32 + 3], 0x71);
  EXPECT_EQ(screen.ColourAt(0, 0), 0);  // attribute 0: black on black
}

TEST(AttributedScreenTest, TheDarkerNumberIsInk) {
  EXPECT_EQ(CanonicalAttribute(6, 2, true), Attribute(2, 6, true));
  // One colour: all paper, with ink that would show on it.
  EXPECT_EQ(CanonicalAttribute(5, 5, false), Attribute(0, 5));
  EXPECT_EQ(CanonicalAttribute(0, 0, false), Attribute(7, 0));
}

TEST(OrderedDitherTest, TheBayerMatrixHoldsEachRankOnce) {
  std::array<int, 64> seen{};
  for (const std::uint8_t rank : kBayer) ++seen[rank];
  // There are 64 entries and 64 counts, so a repeated rank would leave another at 0.
  for (const int count : seen) EXPECT_EQ(count, 1);
  EXPECT_EQ(kBayer[0], 0);
  EXPECT_EQ(kBayer[1], 32);
  EXPECT_EQ(kBayer[9], 16);  // x 1, y 1
  EXPECT_EQ(kBayer[8 + 0], 48);
  // Any 2 x 2 block holds one rank of each quarter.
  EXPECT_EQ(kBayer[0] / 16 + kBayer[1] / 16 + kBayer[8] / 16 + kBayer[9] / 16,
            0 + 2 + 3 + 1);
}

}  // namespace
}  // namespace morvane::spectrum
