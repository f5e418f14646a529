/*
 * Checks the colour arithmetic against the standard library's double-precision maths and fixed
 * values, then the layout of a screen and the order of the dither matrix. The colour tests go from
 * 8-bit levels to linear light, from there to OKLab, and on to the palette built from both ends of
 * that path. The screen tests write through the pixel and attribute setters and read the raw bytes
 * back, so the memory layout itself is pinned. No test shares state with another.
 */
#include "spectrum/colour_space.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "spectrum/attributed_screen.hpp"
#include "spectrum/ordered_dither.hpp"

namespace morvane::spectrum {
namespace {

TEST(ColourSpaceTest, SrgbLevelsDecodeByTheTransferCurve) {
  const std::array<float, 256>& table = SrgbToLinearTable();
  EXPECT_EQ(table[0], 0.0f);
  EXPECT_EQ(table[255], 1.0f);
  // The linear part below 0.04045, and the curve above it.
  EXPECT_NEAR(table[10], 10 / 255.0 / 12.92, 1e-7);
  EXPECT_NEAR(table[128], std::pow((128 / 255.0 + 0.055) / 1.055, 2.4), 1e-6);
  EXPECT_NEAR(table[0xC0], 0.5271, 1e-4);
  // Going back must be exact for all 256 levels, so no two levels may share a table value.
  for (int level = 0; level < 256; ++level) {
    EXPECT_EQ(LinearToSrgb(table[static_cast<std::size_t>(level)]), level);
  }
}

// Equal channels must cancel in a and b, leaving lightness alone.
TEST(ColourSpaceTest, OklabOfGreysIsTheirLightnessAlone) {
  const Oklab white = ToOklab({1, 1, 1});
  EXPECT_NEAR(white.l, 1.0, 1e-4);
  EXPECT_NEAR(white.a, 0.0, 1e-4);
  EXPECT_NEAR(white.b, 0.0, 1e-4);
  const Oklab black = ToOklab({0, 0, 0});
  EXPECT_NEAR(black.l, 0.0, 1e-6);
  // A grey's lightness is the cube root of its luminance.
  const Oklab grey = ToOklab({0.2f, 0.2f, 0.2f});
  EXPECT_NEAR(grey.l, std::cbrt(0.2), 1e-4);
  // Ottosson's published value for pure red.
  const Oklab red = ToOklab({1, 0, 0});
  EXPECT_NEAR(red.l, 0.62796, 1e-4);
  EXPECT_NEAR(red.a, 0.22486, 1e-4);
  EXPECT_NEAR(red.b, 0.12585, 1e-4);
}

TEST(ColourSpaceTest, CubeRootsAreCloseOverTheRangeOfColours) {
  double worst = 0;
  // Steps grow by a ratio, some 29,000 of them, and the error is relative, so tiny values weigh as
  // much as large ones.
  for (double x = 1e-12; x < 4; x *= 1.001) {
    const double root = CubeRoot(static_cast<float>(x));
    worst = std::max(worst, std::abs(root - std::cbrt(x)) / std::cbrt(x));
  }
  EXPECT_LT(worst, 1e-6);
  // A NaN would fail here too, since it compares less than nothing.
  EXPECT_LT(CubeRoot(0), 1e-9);
  EXPECT_LT(CubeRoot(-1), 1e-9);
  // Two steps are near enough where roots are only compared.
  EXPECT_NEAR(CubeRoot4<2>(Splat(0.3f))[2], std::cbrt(0.3), 5e-5);
}

// Sixteen indices give fifteen colours because 0 and 8 are both black. Index 13 is 8 + 4 + 1:
// BRIGHT, green and blue, hence 0, 0xFF, 0xFF.
TEST(ColourSpaceTest, TheFifteenColoursOfTheSpectrum) {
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
  // The last pixel lands in the last display byte: 4096 for the bottom third, 7 * 256 for the line
  // in its cell, 7 * 32 for the cell row, and column 31 make 6143.
  screen.SetInk(255, 191, true);
  EXPECT_EQ(screen.display[6143], 0x01);
}

TEST(AttributedScreenTest, PixelsShowTheirCellsInkOrPaper) {
  AttributedScreen screen;
  // BRIGHT 0x40, paper 6 * 8 and ink 1 make 0x71; BRIGHT adds 8 to either colour's index, giving 9
  // and 14.
  screen.AttributeAt(3, 2) = Attribute(1, 6, true).byte();  // blue on yellow
  screen.SetInk(3 * 8, 2 * 8, true);
  EXPECT_EQ(screen.ColourAt(3 * 8, 2 * 8), 9);
  EXPECT_EQ(screen.ColourAt(3 * 8 + 1, 2 * 8), 14);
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
  // A rank of 64 or more would index past the end of the counts.
  for (const std::uint8_t rank : kBayer) ++seen[rank];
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
