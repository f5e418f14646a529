#include "preview/square_colours.hpp"

#include <gtest/gtest.h>

namespace morvane::preview {
namespace {

using text::PictureColours;

// Every attribute byte: its cell shows ink on paper, the bright half of
// both with BRIGHT, and paper on ink in the second half of FLASH.
TEST(PictureColoursTest, ASquaresColoursAtBothHalvesOfItsFlash) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const auto square = static_cast<SquareColours>(byte);
    const int ink = (byte & 7) | (byte & 0x40 ? 8 : 0);
    const int paper = (byte >> 3 & 7) | (byte & 0x40 ? 8 : 0);
    const bool flash = (byte & 0x80) != 0;
    const text::PictureColours first = PictureColoursOfSquare(square, false);
    const text::PictureColours second = PictureColoursOfSquare(square, true);
    EXPECT_NE(first, text::kNoPictureColours);
    EXPECT_EQ(text::PictureForeground(first), ink);
    EXPECT_EQ(text::PictureBackground(first), paper);
    EXPECT_EQ(text::PictureForeground(second), flash ? paper : ink);
    EXPECT_EQ(text::PictureBackground(second), flash ? ink : paper);
  }
}

}  // namespace
}  // namespace morvane::preview
