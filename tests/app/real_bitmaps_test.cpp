// Bitmaps written by common image tools, converted by the program's own code
// and compared pixel by pixel with the picture they were made from.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "spectrum/screen_conversion.hpp"
#include "support/external_tools.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bitmaps.hpp"

namespace morvane::app {
namespace {

using spectrum::kDisplayFileSize;
using spectrum::ScreenImage;
using testing::AsymmetricPicture;
using testing::FirstDifference;
using testing::Picture;
using testing::PictureOfScreen;
using testing::ReadFile;
using testing::TempDir;

// The shell's own lookup gives the answer: its exit status is 0 only when the name resolves. The
// name is pasted in unquoted, so it must be a plain word.
bool ToolAvailable(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A raw PBM: a set bit is a black pixel.
std::string Pbm(const Picture& picture) {
  std::string pbm = "P4\n256 192\n";
  // 256 pixels make exactly 32 bytes, so no row needs padding bits and 6144 bytes follow the
  // header.
  for (int y = 0; y < 192; ++y) {
    for (int byte = 0; byte < 32; ++byte) {
      unsigned bits = 0;
      for (int bit = 0; bit < 8; ++bit) {
        // The leftmost pixel is shifted up seven times and ends in bit 7: a byte with only its
        // first pixel set is 0x80.
        bits = bits << 1 | (picture.At(byte * 8 + bit, y) ? 1u : 0u);
      }
      pbm += static_cast<char>(bits);
    }
  }
  return pbm;
}

// Little-endian, built from the highest byte down: 28 00 00 00 (hex) gives 40. The cast keeps a
// byte of 0x80 or more from being sign-extended into the upper bits. The caller must make sure
// that four bytes exist at the offset.
std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = value << 8 |
            static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

struct ToolCase {
  std::string what;
  // Run in the directory that holds pic.pbm, pic.pgm and white-black.ppm;
  // writes out.bmp.
  std::string command;
  // What the tool puts at index 0 of the colour table, as checked with xxd
  // on the Debian 12 tools.
  bool white_first;
};

TEST(RealBitmaps, ToolsBitmapsConvertPixelForPixel) {
  const std::string imagemagick = testing::ImageMagickConvert();
  if (imagemagick.empty()) GTEST_SKIP() << "ImageMagick is not installed";
  for (const char* tool : {"ppmtobmp", "pnmdepth"}) {
    if (!ToolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const Picture picture = AsymmetricPicture();
  TempDir dir;
  dir.Write("pic.pbm", Pbm(picture));
  // A two-pixel picture, white then black, that serves ppmtobmp as the colour map to put white at
  // index 0.
  dir.Write("white-black.ppm", "P3\n2 1\n255\n255 255 255 0 0 0\n");
  ASSERT_EQ(std::system(("cd '" + dir.path() + "' && " + imagemagick +
                         " pic.pbm pic.pgm 2>/dev/null")
                            .c_str()),
            0);

  // In the negated cases the second -negate restores the picture after the first one, so the
  // pixels must still match while white comes first in the table.
  const std::vector<ToolCase> kCases = {
      {"ImageMagick PBM to BMP3, bilevel",
       "convert pic.pbm -type bilevel BMP3:out.bmp", false},
      {"ImageMagick BMP, palette type", "convert pic.pbm -type palette out.bmp",
       false},
      {"ImageMagick -monochrome", "convert pic.pgm -monochrome out.bmp", false},
      {"ImageMagick -monochrome BMP3",
       "convert pic.pgm -monochrome BMP3:out.bmp", false},
      {"ImageMagick -type bilevel BMP3",
       "convert pic.pgm -type bilevel BMP3:out.bmp", false},
      {"ImageMagick negated bilevel BMP3",
       "convert pic.pgm -negate -monochrome -negate BMP3:out.bmp", true},
      {"ImageMagick negated bilevel BMP",
       "convert pic.pgm -negate -monochrome -negate out.bmp", true},
      {"netpbm ppmtobmp", "ppmtobmp pic.pbm > out.bmp", false},
      {"netpbm ppmtobmp, white first",
       "pnmdepth 255 pic.pbm | ppmtobmp -mapfile=white-black.ppm > out.bmp",
       true},
  };
  std::set<std::uint32_t> header_sizes;
  std::set<bool> palette_orders;
  for (const ToolCase& c : kCases) {
    const std::string out = dir.Join("out.bmp");
    // Files left by the previous case must go, or a tool or conversion that wrote nothing would
    // pass on old output. On the first pass there is nothing to remove, so the results are
    // ignored.
    std::remove(out.c_str());
    std::remove(dir.Join("out.scr").c_str());
    // "convert" in the table is ImageMagick's, by the name it has here.
    const std::string command = c.command.starts_with("convert ")
                                    ? imagemagick + c.command.substr(7)
                                    : c.command;
    ASSERT_EQ(
        std::system(
            ("cd '" + dir.path() + "' && " + command + " 2>/dev/null").c_str()),
        0)
        << c.what;
    const std::string bitmap = ReadFile(out);
    // 62 is the 14-byte file header, a 40-byte info header and two 4-byte colours.
    ASSERT_GE(bitmap.size(), 62u) << c.what;
    const std::uint32_t info_size = U32At(bitmap, 14);
    header_sizes.insert(info_size);
    // The info header starts at offset 14 with its own size, and the colour table follows it: at
    // 54 for a 40-byte header, at 138 for 124.
    const std::size_t table = 14 + info_size;
    // One byte of the entry is enough to tell black from white. Without the cast, a signed char of
    // 0xFF would compare as -1.
    const bool white_first = static_cast<std::uint8_t>(bitmap[table]) == 0xFF;
    palette_orders.insert(white_first);
    EXPECT_EQ(white_first, c.white_first)
        << c.what << ": the tool changed its colour table; header " << info_size
        << " bytes";

    std::ostringstream log, errors;
    const std::vector<std::string> args = {"--quiet", out};
    ASSERT_EQ(RunCommandLine(ParseArguments(args), log, errors), 0)
        << c.what << ": " << log.str() << errors.str();
    const std::string screen_file = ReadFile(dir.Join("out.scr"));
    // This has to stop the test on a wrong size, because the copy below does not check the bounds
    // of the screen.
    ASSERT_EQ(screen_file.size(), kDisplayFileSize) << c.what;
    ScreenImage screen;
    std::copy(screen_file.begin(), screen_file.end(), screen.begin());
    // The same picture is expected for both palette orders, so a conversion that ignored the
    // colour table would come out inverted in one of them.
    EXPECT_EQ(FirstDifference(PictureOfScreen(screen), picture), "")
        << c.what << " (header " << info_size << " bytes, "
        << (white_first ? "white" : "black") << " first)";
  }
  // The tools really gave both palette orders and more than one header form.
  EXPECT_EQ(palette_orders.size(), 2u);
  EXPECT_GE(header_sizes.size(), 2u);
  EXPECT_TRUE(header_sizes.contains(40));
  // Either longer header form will do, since which one a tool writes may differ.
  EXPECT_TRUE(header_sizes.contains(108) || header_sizes.contains(124));
}

}  // namespace
}  // namespace morvane::app
