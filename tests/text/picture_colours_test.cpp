#include "text/picture_colours.hpp"

#include <gtest/gtest.h>

namespace morvane::text {
namespace {

// The Spectrum's colours by number, as each colour form shows them: the
// nearest of the 256-colour palette's fixed part to the components --to-png
// writes, and the ANSI colours with red and blue changed places, the bright
// half for BRIGHT (but black) or none with eight colours.
TEST(PictureColoursTest, EachColourInEachForm) {
  struct Case {
    int colour;
    Rgb24 rgb;
    int in256;
    int in16;
    int in8;
  };
  const Case kCases[] = {
      {0, {0x00, 0x00, 0x00}, 16, 0, 0},     // black
      {1, {0x00, 0x00, 0xC0}, 19, 4, 4},     // blue
      {2, {0xC0, 0x00, 0x00}, 124, 1, 1},    // red
      {3, {0xC0, 0x00, 0xC0}, 127, 5, 5},    // magenta
      {4, {0x00, 0xC0, 0x00}, 34, 2, 2},     // green
      {5, {0x00, 0xC0, 0xC0}, 37, 6, 6},     // cyan
      {6, {0xC0, 0xC0, 0x00}, 142, 3, 3},    // yellow
      {7, {0xC0, 0xC0, 0xC0}, 250, 7, 7},    // white
      {8, {0x00, 0x00, 0x00}, 16, 0, 0},     // bright black is black
      {9, {0x00, 0x00, 0xFF}, 21, 12, 4},    // bright blue
      {10, {0xFF, 0x00, 0x00}, 196, 9, 1},   // bright red
      {11, {0xFF, 0x00, 0xFF}, 201, 13, 5},  // bright magenta
      {12, {0x00, 0xFF, 0x00}, 46, 10, 2},   // bright green
      {13, {0x00, 0xFF, 0xFF}, 51, 14, 6},   // bright cyan
      {14, {0xFF, 0xFF, 0x00}, 226, 11, 3},  // bright yellow
      {15, {0xFF, 0xFF, 0xFF}, 231, 15, 7},  // bright white
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.colour);
    EXPECT_EQ(NearestIn256(c.rgb), c.in256);
    EXPECT_EQ(PictureColourIn16(c.colour), c.in16);
    EXPECT_EQ(PictureColourIn8(c.colour), c.in8);
  }
}

}  // namespace
}  // namespace morvane::text
