/*
 * Checks how Spectrum screen files are recognised, split into display file and attributes, and
 * decoded to one colour number from 0 to 15 per pixel. Most tests draw a picture, let the support
 * code lay it out as a display file, add attribute bytes through Screen, and compare the decoded
 * result with the picture pixel by pixel. The accepted forms are 6144 bytes without attributes,
 * 6912 with them, and 7040 with a signed 128-byte header in front.
 */
#include "spectrum/screen_picture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "spectrum/screen_conversion.hpp"
#include "support/test_bitmaps.hpp"

namespace morvane::spectrum {
namespace {

// Puts the display file first and fills whatever follows with one attribute value. The size must
// be at least 6144, since std::copy does not grow the vector; at exactly 6144 the attribute leaves
// no trace.
std::vector<std::uint8_t> Screen(const testing::Picture& picture,
                                 std::size_t size, std::uint8_t attribute) {
  const ScreenImage display = testing::ScreenOfPicture(picture);
  std::vector<std::uint8_t> screen(size, attribute);
  std::copy(display.begin(), display.end(), screen.begin());
  return screen;
}

TEST(LinesOfDisplayFile, EachLineInPictureOrderWithItsBitsAsStored) {
  const testing::Picture picture = testing::AsymmetricPicture();
  const PixelLines lines =
      LinesOfDisplayFile(testing::ScreenOfPicture(picture));
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      // The leftmost pixel is the highest bit. Pixel (10, 1) is in byte 1 * 32 + 1 = 33, shifted
      // down by 7 - 2 = 5.
      const std::uint8_t byte = lines[static_cast<std::size_t>(y * 32 + x / 8)];
      ASSERT_EQ((byte >> (7 - x % 8)) & 1, picture.At(x, y) ? 1 : 0)
          << x << "," << y;
    }
  }
}

TEST(DecodeScreenFile, AcceptsOnlyTheScreenFileLengthsAndThePlus3Header) {
  struct Case {
    std::size_t size;
    std::string start;
    bool accepted;
  };
  const Case cases[] = {
      {0, "", false},
      {6143, "", false},
      {6144, "", true},
      {6145, "", false},
      {6911, "", false},
      {6912, "", true},
      {6913, "", false},
      {7039, "PLUS3DOS\x1A", false},
      {7040, "PLUS3DOS\x1A", true},
      {7040, "PLUS3DOS\x1B", false},
      {7040, "plus3dos\x1A", false},
      {7040, "", false},
      {7041, "PLUS3DOS\x1A", false},
      {12288, "", false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> file(c.size, 0x38);
    std::copy(c.start.begin(), c.start.end(), file.begin());
    EXPECT_EQ(DecodeScreenFile(file).has_value(), c.accepted)
        << c.size << " bytes";
    // This check sees only the length, so it accepts 7040 even in the cases where DecodeScreenFile
    // refuses the file for its signature.
    EXPECT_EQ(IsScreenFileLength(static_cast<std::int64_t>(c.size)),
              c.size == 6144 || c.size == 6912 || c.size == 7040)
        << c.size << " bytes";
  }
}

TEST(DecodeScreenFile, TheDisplayFileAloneIsBlackInkOnWhitePaper) {
  const testing::Picture picture = testing::AsymmetricPicture();
  const std::optional<ScreenPicture> alone =
      DecodeScreenFile(Screen(picture, 6144, 0));
  ASSERT_TRUE(alone);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      ASSERT_EQ((*alone)[static_cast<std::size_t>(y * 256 + x)],
                picture.At(x, y) ? 0 : 7)
          << x << "," << y;
    }
  }
  // 0x38 has ink 0 in its low three bits and paper 7 in the next three, the same colours a file
  // without attributes gets.
  EXPECT_EQ(DecodeScreenFile(Screen(picture, 6912, 0x38)), alone);
}

TEST(DecodeScreenFile, EachCellTakesInkPaperAndBrightFromItsAttribute) {
  struct Case {
    std::uint8_t attribute;
    std::uint8_t ink;
    std::uint8_t paper;
  };
  // Bits 0 to 2 are the ink and bits 3 to 5 the paper; bit 6 adds 8 to both, and bit 7 changes
  // nothing. 0xD6 has ink 6 and paper 2 with bit 6 set, so 14 and 10.
  const Case cases[] = {
      {0x38, 0, 7},   // black on white
      {0x07, 7, 0},   // white on black
      {0x0A, 2, 1},   // red on blue
      {0x78, 8, 15},  // bright: black on bright white
      {0x47, 15, 8},
      {0x94, 4, 2},    // FLASH, shown unflashed: green ink on red paper
      {0xD6, 14, 10},  // FLASH and BRIGHT
  };
  // A checkerboard shows both ink and paper in every cell.
  testing::Picture picture;
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) picture.Set(x, y, (x + y) % 2 == 0);
  }
  for (const Case& c : cases) {
    const std::optional<ScreenPicture> decoded =
        DecodeScreenFile(Screen(picture, 6912, c.attribute));
    ASSERT_TRUE(decoded);
    for (int y = 0; y < 192; ++y) {
      for (int x = 0; x < 256; ++x) {
        ASSERT_EQ((*decoded)[static_cast<std::size_t>(y * 256 + x)],
                  picture.At(x, y) ? c.ink : c.paper)
            << "attribute " << int{c.attribute} << " at " << x << "," << y;
      }
    }
  }
}

TEST(DecodeScreenFile, TheAttributeOfEachEightByEightCellGoesToThatCell) {
  // Every cell its own attribute, and every pixel ink: each pixel shows the
  // ink of the cell it lies in.
  testing::Picture all_ink;
  all_ink.dark.assign(all_ink.dark.size(), true);
  std::vector<std::uint8_t> screen = Screen(all_ink, 6912, 0);
  for (std::size_t cell = 0; cell < 768; ++cell) {
    // The low three bits set the ink, and every other group of eight cells is bright. Cell 13 gets
    // 5 | 1 << 6 = 0x45, shown as colour 13.
    screen[6144 + cell] =
        static_cast<std::uint8_t>(cell % 8 | (cell / 8 % 2) << 6);
  }
  const std::optional<ScreenPicture> decoded = DecodeScreenFile(screen);
  ASSERT_TRUE(decoded);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Integer division finds the cell: pixel (100, 20) is in cell 2 * 32 + 12 = 76, whose colour
      // is 4 + 8 = 12.
      const std::size_t cell = static_cast<std::size_t>(y / 8 * 32 + x / 8);
      ASSERT_EQ((*decoded)[static_cast<std::size_t>(y * 256 + x)],
                cell % 8 + (cell / 8 % 2) * 8)
          << x << "," << y;
    }
  }
}

TEST(DecodeScreenFile, ThePlus3HeaderIsSkipped) {
  const testing::Picture picture = testing::AsymmetricPicture();
  std::vector<std::uint8_t> screen = Screen(picture, 6912, 0x0A);
  // The header bytes behind the signature stay 0xEE, so decoding must not depend on them, and any
  // that leaked into the picture would change it.
  std::vector<std::uint8_t> plus3(128, 0xEE);
  const std::string signature = "PLUS3DOS\x1A";
  std::copy(signature.begin(), signature.end(), plus3.begin());
  plus3.insert(plus3.end(), screen.begin(), screen.end());
  const std::optional<ScreenPicture> decoded = DecodeScreenFile(plus3);
  // Two empty optionals compare equal, so without this check the comparison below would also pass
  // if both files were refused.
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded, DecodeScreenFile(screen));
}

// The parts of each screen file are where its form puts them: the display
// file first (behind the +3 header), then the attributes, none in the
// display file alone.
TEST(SplitScreenFile, TheDisplayFileAndTheAttributesOfEachForm) {
  std::vector<std::uint8_t> plus3(7040, 0xEE);
  const std::string signature = "PLUS3DOS\x1A";
  std::copy(signature.begin(), signature.end(), plus3.begin());
  const std::vector<std::uint8_t> full(6912, 0x47);
  const std::vector<std::uint8_t> alone(6144, 0x47);
  const struct {
    const std::vector<std::uint8_t>& file;
    std::size_t display_offset;
    std::size_t attributes;
    bool plus3;
  } kCases[] = {
      {alone, 0, 0, false}, {full, 0, 768, false}, {plus3, 128, 768, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file.size());
    const std::optional<ScreenFileParts> parts = SplitScreenFile(c.file);
    ASSERT_TRUE(parts);
    // Comparing addresses, not contents, shows that the parts are views into the file's own bytes;
    // they are valid only as long as that buffer is.
    EXPECT_EQ(parts->display.data(), c.file.data() + c.display_offset);
    EXPECT_EQ(parts->display.size(), 6144u);
    EXPECT_EQ(parts->attributes.size(), c.attributes);
    // With no attributes only the size is checked; where an empty part points is left open.
    if (c.attributes > 0) {
      EXPECT_EQ(parts->attributes.data(),
                c.file.data() + c.display_offset + 6144);
    }
    EXPECT_EQ(parts->plus3_header, c.plus3);
  }
  // The right length without the signature is refused, and so is a length that belongs to none of
  // the forms.
  EXPECT_FALSE(SplitScreenFile(std::vector<std::uint8_t>(7040, 0)));
  EXPECT_FALSE(SplitScreenFile(std::vector<std::uint8_t>(6145, 0)));
}

}  // namespace
}  // namespace morvane::spectrum
