/*
 * Checks that an attribute byte splits into ink, paper, bright and flash and is rebuilt from them
 * unchanged, and that the palette has the expected RGB values.
 */
#include "spectrum/attribute.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "spectrum/screen_geometry.hpp"

namespace morvane::spectrum {
namespace {

TEST(Attribute, InkPaperBrightAndFlashFromTheirBits) {
  struct Case {
    std::uint8_t byte;
    int ink, paper;
    bool bright, flash;
    std::uint8_t ink_colour, paper_colour;
  };
  // Bits 0 to 2 hold the ink, 3 to 5 the paper, 6 bright and 7 flash. 0xD6 is 11 010 110 in
  // binary: ink 6, paper 2, both flags set. Bright adds 8 to each colour, giving 14 and 10; flash
  // leaves them alone, as 0x94 shows.
  const Case cases[] = {
      {0x38, 0, 7, false, false, 0, 7},  // the plain attribute
      {0x07, 7, 0, false, false, 7, 0}, {0x0A, 2, 1, false, false, 2, 1},
      {0x47, 7, 0, true, false, 15, 8}, {0x78, 0, 7, true, false, 8, 15},
      {0x94, 4, 2, false, true, 4, 2},  {0xD6, 6, 2, true, true, 14, 10},
      {0xFF, 7, 7, true, true, 15, 15}, {0x00, 0, 0, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    const Attribute attribute(c.byte);
    EXPECT_EQ(attribute.ink(), c.ink) << int{c.byte};
    EXPECT_EQ(attribute.paper(), c.paper) << int{c.byte};
    EXPECT_EQ(attribute.bright(), c.bright) << int{c.byte};
    EXPECT_EQ(attribute.flash(), c.flash) << int{c.byte};
    EXPECT_EQ(attribute.InkColour(), c.ink_colour) << int{c.byte};
    EXPECT_EQ(attribute.PaperColour(), c.paper_colour) << int{c.byte};
    // Built from its parts, it is the same byte again.
    EXPECT_EQ(Attribute(c.ink, c.paper, c.bright, c.flash).byte(), c.byte);
  }
  EXPECT_EQ(Attribute(0, 7).byte(), kPlainAttribute);
}

std::uint32_t Colour(std::uint8_t index) {
  const Rgb rgb = SpectrumPalette()[index];
  return static_cast<std::uint32_t>(rgb.r) << 16 |
         static_cast<std::uint32_t>(rgb.g) << 8 | rgb.b;
}

// In an index, bit 0 is blue, bit 1 red, bit 2 green and bit 3 the bright level: 6 is red plus
// green at C0, 14 the same at FF.
TEST(SpectrumPalette, GreenRedBlueBitsAtTheNormalAndBrightLevels) {
  const std::uint32_t expected[kSpectrumColours] = {
      0x000000, 0x0000C0, 0xC00000, 0xC000C0, 0x00C000, 0x00C0C0,
      0xC0C000, 0xC0C0C0, 0x000000, 0x0000FF, 0xFF0000, 0xFF00FF,
      0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF};
  for (std::uint8_t i = 0; i < kSpectrumColours; ++i) {
    EXPECT_EQ(Colour(i), expected[i]) << "colour " << int{i};
  }
}

}  // namespace
}  // namespace morvane::spectrum
