#include "picture/picture_file.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture/jpeg_picture.hpp"
#include "support/external_tools.hpp"
#include "support/temp_dir.hpp"

namespace morvane::picture {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The size a conversion reads pictures at: a Spectrum screen's.
constexpr WantedSize kScreenSize{256, 192};
using testing::Quoted;
using testing::RunTool;
using testing::TempDir;

Bytes BytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

std::string Show(const Rgb& c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
         std::to_string(c.b) + ")";
}

// ImageMagick's picture: the fixtures are made with it, and for the
// lossless formats its reading of a file is the truth the readers are held
// to.
struct Reference {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
};

// The first pixel where the picture and the reference differ by more than
// `tolerance` in a channel, "" when none.
std::string Difference(const PictureRead& read, const Reference& expected,
                       int tolerance = 0) {
  if (!read.Read()) return "refused: " + read.reason;
  if (read.picture.width() != expected.width ||
      read.picture.height() != expected.height) {
    return "size " + std::to_string(read.picture.width()) + " x " +
           std::to_string(read.picture.height()) + " for " +
           std::to_string(expected.width) + " x " +
           std::to_string(expected.height);
  }
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const Rgb got = read.picture.at(x, y);
      const Rgb want =
          expected.pixels[static_cast<std::size_t>(y) *
                              static_cast<std::size_t>(expected.width) +
                          static_cast<std::size_t>(x)];
      if (std::abs(got.r - want.r) > tolerance ||
          std::abs(got.g - want.g) > tolerance ||
          std::abs(got.b - want.b) > tolerance) {
        return std::to_string(x) + "," + std::to_string(y) + ": " + Show(got) +
               " for " + Show(want);
      }
    }
  }
  return "";
}

// Pictures for the fixtures, as ImageMagick arguments. The rose has an
// alpha channel cut into it: a rectangle fully transparent, the rest
// opaque (ImageMagick lays a half-covered pixel over black in sRGB, the
// readers in linear light, so partial coverage is tested on its own).
const std::string kRose = "rose:";
const std::string kAlphaRose =
    "rose: \\( +clone -fill white -colorize 100 -fill black -draw "
    "'rectangle 5,5 25,15' \\) -alpha off -compose copy_opacity -composite";
const std::string kGreyRamp =
    "-size 64x8 gradient:black-white -colorspace Gray";
const std::string kFourColours =
    "-size 8x8 xc:red xc:lime xc:blue xc:white +append";
const std::string kFiveColours =
    "-size 8x8 xc:red xc:lime xc:blue xc:white xc:yellow +append";

class PictureFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::ToolInstalled("convert")) {
      GTEST_SKIP() << "convert is not installed (Debian package imagemagick; "
                      "scripts/deps test installs it)";
    }
  }

  // Runs convert on `input` and writes `output` ("PNG8:name.png" or a
  // plain name) in the test's directory; returns the file's path.
  std::string Make(const std::string& input, const std::string& output) {
    const std::size_t colon = output.find(':');
    const std::string name =
        colon == std::string::npos ? output : output.substr(colon + 1);
    const std::string prefix =
        colon == std::string::npos ? "" : output.substr(0, colon + 1);
    std::string path = dir_.Join(name);
    const testing::ToolRun run =
        RunTool("convert " + input + " " + Quoted(prefix + path));
    EXPECT_EQ(run.status, 0) << run.output;
    return path;
  }

  Bytes Read(const std::string& path) {
    return BytesOf(testing::ReadFile(path));
  }

  Reference ReferenceOf(const std::string& path) {
    Reference reference;
    const testing::ToolRun size =
        RunTool("identify -format '%w %h' " + Quoted(path + "[0]"));
    EXPECT_EQ(size.status, 0) << size.output;
    if (std::sscanf(size.output.c_str(), "%d %d", &reference.width,
                    &reference.height) != 2) {
      ADD_FAILURE() << "identify: " << size.output;
      return reference;
    }
    const std::string raw = path + ".rgb";
    const testing::ToolRun run =
        RunTool("convert " + Quoted(path + "[0]") +
                " -background black -alpha remove -alpha off -depth 8 " +
                Quoted("rgb:" + raw));
    EXPECT_EQ(run.status, 0) << run.output;
    const Bytes bytes = Read(raw);
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
      reference.pixels.push_back(Rgb{bytes[i], bytes[i + 1], bytes[i + 2]});
    }
    EXPECT_EQ(reference.pixels.size(),
              static_cast<std::size_t>(reference.width) *
                  static_cast<std::size_t>(reference.height));
    return reference;
  }

  TempDir dir_;
};

struct FormatCase {
  std::string input;   // ImageMagick's arguments for the picture
  std::string output;  // its output, with ImageMagick's format prefix
  int tolerance = 0;
  // For a PNG, the IHDR's bit depth and colour type the fixture must have,
  // so that the case tests what it names.
  int png_depth = -1;
  int png_colour_type = -1;
};

void CheckPngHeader(const Bytes& file, const FormatCase& c) {
  if (c.png_depth < 0) return;
  ASSERT_GE(file.size(), 26u);
  EXPECT_EQ(file[24], c.png_depth) << "bit depth of the fixture";
  EXPECT_EQ(file[25], c.png_colour_type) << "colour type of the fixture";
}

TEST_F(PictureFileTest, EveryPngColourTypeAndDepthReadsAsImageMagickReadsIt) {
  const std::vector<FormatCase> cases = {
      {kRose, "PNG24:rgb8.png", 0, 8, 2},
      {kAlphaRose, "PNG32:rgba8.png", 0, 8, 6},
      {kRose + " -depth 16", "PNG48:rgb16.png", 1, 16, 2},
      {kAlphaRose + " -depth 16", "PNG64:rgba16.png", 1, 16, 6},
      {kRose, "PNG8:palette8.png", 0, 8, 3},
      {kAlphaRose, "PNG8:palette_trns.png", 0, 8, 3},
      {kRose + " -monochrome -define png:bit-depth=1 -define png:color-type=3",
       "palette1.png", 0, 1, 3},
      {kFourColours + " -define png:bit-depth=2 -define png:color-type=3",
       "palette2.png", 0, 2, 3},
      {kFiveColours + " -define png:bit-depth=4 -define png:color-type=3",
       "palette4.png", 0, 4, 3},
      {kGreyRamp + " -depth 1 -define png:bit-depth=1 -define png:color-type=0",
       "grey1.png", 0, 1, 0},
      {kGreyRamp + " -depth 2 -define png:bit-depth=2 -define png:color-type=0",
       "grey2.png", 0, 2, 0},
      {kGreyRamp + " -depth 4 -define png:bit-depth=4 -define png:color-type=0",
       "grey4.png", 0, 4, 0},
      {kGreyRamp + " -depth 8 -define png:bit-depth=8 -define png:color-type=0",
       "grey8.png", 0, 8, 0},
      {kGreyRamp +
           " -depth 16 -define png:bit-depth=16 -define png:color-type=0",
       "grey16.png", 1, 16, 0},
      {kAlphaRose + " -colorspace Gray -define png:color-type=4",
       "grey_alpha8.png", 0, 8, 4},
      {kAlphaRose + " -colorspace Gray -depth 16 -define png:color-type=4",
       "grey_alpha16.png", 1, 16, 4},
      {kRose + " -interlace PNG", "PNG24:interlaced.png", 0, 8, 2},
      {kAlphaRose + " -depth 16 -interlace PNG", "PNG64:interlaced64.png", 1,
       16, 6},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string path = Make(c.input, c.output);
    const Bytes file = Read(path);
    CheckPngHeader(file, c);
    EXPECT_EQ(Difference(ReadPictureFile(file, kScreenSize), ReferenceOf(path),
                         c.tolerance),
              "");
  }
  // The interlaced fixtures are interlaced.
  EXPECT_EQ(Read(dir_.Join("interlaced.png"))[28], 1);
}

TEST_F(PictureFileTest, GifAndBmpPicturesReadAsImageMagickReadsThem) {
  const std::vector<FormatCase> cases = {
      {kRose, "rose.gif"},
      {kRose + " -interlace GIF", "interlaced.gif"},
      {kAlphaRose, "transparent.gif"},
      {kRose + " -colors 2", "two_colours.gif"},
      {kRose, "BMP3:rgb24.bmp"},
      {kRose, "BMP:v5.bmp"},
      {kRose, "BMP2:os2.bmp"},
      {kRose + " -type Palette", "BMP3:palette8.bmp"},
      {kRose + " -colors 16 -type Palette", "BMP3:palette4.bmp"},
      {kRose + " -monochrome", "BMP3:mono.bmp"},
      {kRose + " -type Palette -compress RLE", "BMP3:rle8.bmp"},
      {kAlphaRose, "BMP:alpha32.bmp"},
      // ImageMagick widens a 6-bit field by repeating its top bits, the
      // reader to the nearest 8-bit level: they may differ by one.
      {kRose + " -define bmp:subtype=RGB565", "rgb565.bmp", 1},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string path = Make(c.input, c.output);
    EXPECT_EQ(Difference(ReadPictureFile(Read(path), kScreenSize),
                         ReferenceOf(path), c.tolerance),
              "");
  }
}

TEST_F(PictureFileTest, JpegPicturesReadAsImageMagickReadsThem) {
  const std::vector<FormatCase> cases = {
      {kRose + " -quality 90", "baseline.jpg"},
      {kRose + " -interlace JPEG", "progressive.jpg"},
      {kRose + " -colorspace Gray", "grey.jpg"},
      {kRose + " -sampling-factor 1x1", "full_chroma.jpg"},
      {kRose + " -define jpeg:arithmetic-coding=true", "arithmetic.jpg"},
      {kGreyRamp + " -interlace JPEG", "grey_progressive.jpg"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.output);
    const std::string path = Make(c.input, c.output);
    EXPECT_EQ(Difference(ReadPictureFile(Read(path), kScreenSize),
                         ReferenceOf(path), 2),
              "");
  }
}

// The smallest pictures and the thinnest.
TEST_F(PictureFileTest, OnePixelAndOneRowPicturesOfEachFormat) {
  for (const PictureFormat& format : PictureFormats()) {
    const std::string ending(format.endings[0]);
    for (const std::string size : {"1x1", "10000x1", "1x300"}) {
      SCOPED_TRACE(size + ending);
      const std::string path =
          Make("-size " + size + " gradient:red-blue -depth 8",
               std::string("picture_").append(size).append(ending));
      EXPECT_EQ(Difference(ReadPictureFile(Read(path), {}), ReferenceOf(path),
                           format.name == "JPEG" ? 2 : 0),
                "");
    }
  }
}

// Half coverage over black is half the light: sRGB 188, not 128.
TEST_F(PictureFileTest, PartlyTransparentPixelsAreLaidOverBlackInLinearLight) {
  const PictureRead read = ReadPictureFile(
      Read(Make("-size 2x1 xc:'rgba(255,255,255,0.5)'", "PNG32:half.png")),
      kScreenSize);
  ASSERT_TRUE(read.Read()) << read.reason;
  EXPECT_NEAR(read.picture.at(0, 0).r, 188, 1);
  EXPECT_NEAR(read.picture.at(1, 0).b, 188, 1);
}

TEST_F(PictureFileTest, AnAnimatedGifGivesItsFirstFrame) {
  const std::string path = Make(
      "-delay 10 -size 30x20 xc:red xc:blue \\( -size 10x10 xc:lime -repage "
      "+5+5 \\)",
      "animated.gif");
  const PictureRead read = ReadPictureFile(Read(path), kScreenSize);
  ASSERT_TRUE(read.Read()) << read.reason;
  EXPECT_EQ(read.picture.width(), 30);
  EXPECT_EQ(read.picture.height(), 20);
  for (const Rgb& pixel : read.picture.pixels()) {
    ASSERT_EQ(pixel, (Rgb{255, 0, 0}));
  }
}

// A first frame smaller than the canvas sits at its place on black.
TEST_F(PictureFileTest, AGifFrameSmallerThanItsCanvasIsPlacedOnBlack) {
  const PictureRead read = ReadPictureFile(
      Read(Make("-size 6x4 xc:white -repage 20x10+3+2", "placed.gif")),
      kScreenSize);
  ASSERT_TRUE(read.Read()) << read.reason;
  ASSERT_EQ(read.picture.width(), 20);
  ASSERT_EQ(read.picture.height(), 10);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 3 && x < 9 && y >= 2 && y < 6;
      const Rgb want = inside ? Rgb{255, 255, 255} : Rgb{};
      EXPECT_EQ(read.picture.at(x, y), want) << x << "," << y;
    }
  }
}

// Where the JPEG's first frame header (SOF0 to SOF2) starts: its FF.
std::size_t FrameHeaderAt(const Bytes& jpeg) {
  for (std::size_t at = 2; at + 9 < jpeg.size();) {
    const std::uint8_t marker = jpeg[at + 1];
    if (marker >= 0xC0 && marker <= 0xC2) return at;
    at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
  }
  ADD_FAILURE() << "no SOF segment";
  return 0;
}

// The JPEG with the size in its frame header changed.
Bytes JpegOfSize(Bytes jpeg, unsigned width, unsigned height) {
  const std::size_t at = FrameHeaderAt(jpeg);
  jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
  jpeg[at + 6] = static_cast<std::uint8_t>(height);
  jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
  jpeg[at + 8] = static_cast<std::uint8_t>(width);
  return jpeg;
}

TEST_F(PictureFileTest, CmykAndOtherJpegKindsAreRefusedClearly) {
  for (const std::string name : {"cmyk.jpg", "ycck.jpg"}) {
    const std::string path =
        Make(kRose + " -colorspace CMYK" +
                 (name == "ycck.jpg" ? " -define jpeg:colorspace=11" : ""),
             name);
    EXPECT_EQ(ReadPictureFile(Read(path), kScreenSize).reason,
              "CMYK JPEG pictures are not supported")
        << name;
  }
  // libjpeg-turbo as Debian builds it reads 8-bit lossy JPEG only.
  const Bytes jpeg = Read(Make(kRose, "rose.jpg"));
  Bytes twelve_bits = jpeg;
  twelve_bits[FrameHeaderAt(jpeg) + 4] = 12;
  EXPECT_EQ(ReadPictureFile(twelve_bits, kScreenSize).reason,
            "12-bit JPEG pictures are not supported");
  Bytes lossless = jpeg;
  lossless[FrameHeaderAt(jpeg) + 1] = 0xC3;
  EXPECT_EQ(ReadPictureFile(lossless, kScreenSize).reason,
            "lossless and hierarchical JPEG pictures are not supported");
}

// The upright picture: blocks of 16 x 16, red, lime, white over white,
// white, blue, which no turn or mirror leaves the same.
const char kUpright[] =
    "-size 48x32 xc:white -fill red -draw 'rectangle 0,0 15,15' -fill lime "
    "-draw 'rectangle 16,0 31,15' -fill blue -draw 'rectangle 32,16 47,31'";

// An Exif segment (APP1) with IFD0 holding the orientation, put right after
// the file's SOI.
Bytes WithOrientation(const Bytes& jpeg, int orientation, bool big_endian) {
  Bytes tiff;
  const auto put16 = [&](unsigned v) {
    if (big_endian) {
      tiff.insert(tiff.end(), {static_cast<std::uint8_t>(v >> 8),
                               static_cast<std::uint8_t>(v)});
    } else {
      tiff.insert(tiff.end(), {static_cast<std::uint8_t>(v),
                               static_cast<std::uint8_t>(v >> 8)});
    }
  };
  const auto put32 = [&](unsigned v) {
    if (big_endian) {
      put16(v >> 16);
      put16(v & 0xFFFF);
    } else {
      put16(v & 0xFFFF);
      put16(v >> 16);
    }
  };
  tiff = big_endian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
  put16(42);
  put32(8);
  put16(1);  // one entry
  put16(0x0112);
  put16(3);  // SHORT
  put32(1);
  put16(static_cast<unsigned>(orientation));
  put16(0);
  put32(0);
  Bytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  const std::size_t length = segment.size() - 2;
  segment[2] = static_cast<std::uint8_t>(length >> 8);
  segment[3] = static_cast<std::uint8_t>(length);
  // The segment goes in after the start-of-image marker.
  Bytes file(jpeg.size() + segment.size());
  auto out = std::copy(jpeg.begin(), jpeg.begin() + 2, file.begin());
  out = std::copy(segment.begin(), segment.end(), out);
  std::copy(jpeg.begin() + 2, jpeg.end(), out);
  return file;
}

TEST_F(PictureFileTest, ExifOrientationsOneToEightComeOutUpright) {
  // Each stored picture is the upright one turned the other way.
  const char* const kStored[] = {
      "",           "-flop",       "-rotate 180", "-flip",
      "-transpose", "-rotate -90", "-transverse", "-rotate 90"};
  const Rgb white{255, 255, 255};
  const std::vector<std::vector<Rgb>> blocks = {
      {{255, 0, 0}, {0, 255, 0}, white}, {white, white, {0, 0, 255}}};
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const std::string path = Make(
        std::string(kUpright) + " " + kStored[orientation - 1] + " -quality 95",
        "stored" + std::to_string(orientation) + ".jpg");
    const Bytes stored = Read(path);
    for (const bool big_endian : {false, true}) {
      SCOPED_TRACE("orientation " + std::to_string(orientation) +
                   (big_endian ? ", big-endian" : ", little-endian"));
      const PictureRead read = ReadPictureFile(
          WithOrientation(stored, orientation, big_endian), kScreenSize);
      ASSERT_TRUE(read.Read()) << read.reason;
      ASSERT_EQ(read.picture.width(), 48);
      ASSERT_EQ(read.picture.height(), 32);
      for (int by = 0; by < 2; ++by) {
        for (int bx = 0; bx < 3; ++bx) {
          const Rgb got = read.picture.at(bx * 16 + 8, by * 16 + 8);
          const Rgb want = blocks[by][bx];
          EXPECT_NEAR(got.r, want.r, 24) << "block " << bx << "," << by;
          EXPECT_NEAR(got.g, want.g, 24) << "block " << bx << "," << by;
          EXPECT_NEAR(got.b, want.b, 24) << "block " << bx << "," << by;
        }
      }
    }
  }
}

TEST(JpegScaleTest, ReducedWhileBothSidesStayTwiceTheWantedSize) {
  struct Case {
    std::int64_t width, height;
    WantedSize wanted;
    int eighths;
  };
  for (const Case& c : {
           Case{4000, 3000, {256, 192}, 2},   // 1000 x 750
           Case{4000, 3000, {0, 0}, 8},       // the full size asked for
           Case{512, 384, {256, 192}, 8},     // twice already
           Case{1024, 768, {256, 192}, 4},    // 512 x 384
           Case{1023, 768, {256, 192}, 4},    // 511.5 rounds up to 512
           Case{1022, 768, {256, 192}, 5},    // 4/8 would be 511 wide
           Case{1920, 1080, {256, 192}, 3},   // 720 x 405
           Case{10000, 1000, {256, 192}, 4},  // the height decides
           Case{100, 100, {256, 192}, 8},     // smaller than wanted
       }) {
    EXPECT_EQ(JpegScaleEighths(c.width, c.height, c.wanted), c.eighths)
        << c.width << " x " << c.height;
  }
}

// A photograph of 4000 x 3000 is decoded by libjpeg at a quarter of its
// sides for the screen, and whole when the full size is asked for.
TEST_F(PictureFileTest, ALargeJpegIsDecodedAtAReducedScale) {
  const std::string path = Make(
      "-size 2000x1500 xc:red xc:lime +append \\( -size 2000x1500 xc:blue "
      "xc:white +append \\) -append -quality 90",
      "large.jpg");
  const Bytes file = Read(path);
  const PictureRead reduced = ReadPictureFile(file, kScreenSize);
  ASSERT_TRUE(reduced.Read()) << reduced.reason;
  EXPECT_EQ(reduced.picture.width(), 1000);
  EXPECT_EQ(reduced.picture.height(), 750);
  const std::vector<Rgb> quadrants = {
      {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int q = 0; q < 4; ++q) {
    const Rgb got =
        reduced.picture.at(250 + 500 * (q % 2), 187 + 375 * (q / 2));
    EXPECT_NEAR(got.r, quadrants[q].r, 8) << q;
    EXPECT_NEAR(got.g, quadrants[q].g, 8) << q;
    EXPECT_NEAR(got.b, quadrants[q].b, 8) << q;
  }
  const PictureRead full = ReadPictureFile(file, {});
  ASSERT_TRUE(full.Read()) << full.reason;
  EXPECT_EQ(full.picture.width(), 4000);
  EXPECT_EQ(full.picture.height(), 3000);
  // Turned a quarter by its orientation, the reduced picture stands
  // upright at the same scale.
  const PictureRead turned =
      ReadPictureFile(WithOrientation(file, 6, false), kScreenSize);
  ASSERT_TRUE(turned.Read()) << turned.reason;
  EXPECT_EQ(turned.picture.width(), 750);
  EXPECT_EQ(turned.picture.height(), 1000);
}

std::uint32_t BigEndian(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 |
         bytes[at + 2] << 8 | bytes[at + 3];
}

void PutBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  }
}

// The PNG with the size in its IHDR changed, its CRC made right again.
Bytes PngOfSize(Bytes png, std::uint32_t width, std::uint32_t height) {
  PutBigEndian(png, 16, width);
  PutBigEndian(png, 20, height);
  PutBigEndian(png, 29,
               static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
  return png;
}

// A GIF of the given canvas and one frame as large, whose pixels are cut
// off after the frame's descriptor.
Bytes GifOfSize(unsigned width, unsigned height) {
  const auto lo = [](unsigned v) { return static_cast<std::uint8_t>(v); };
  const auto hi = [](unsigned v) { return static_cast<std::uint8_t>(v >> 8); };
  Bytes gif = BytesOf("GIF89a");
  gif.insert(gif.end(), {lo(width), hi(width), lo(height), hi(height), 0x80, 0,
                         0, 0, 0, 0, 255, 255, 255});
  gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, lo(width), hi(width), lo(height),
                         hi(height), 0, 2});
  return gif;
}

// A PNG chunk: its length, type, data and CRC.
void AppendChunk(Bytes& png, std::string_view type, const Bytes& data) {
  Bytes chunk(type.begin(), type.end());
  chunk.insert(chunk.end(), data.begin(), data.end());
  const std::size_t at = png.size();
  png.resize(at + 4);
  PutBigEndian(png, at, static_cast<std::uint32_t>(data.size()));
  png.insert(png.end(), chunk.begin(), chunk.end());
  png.resize(png.size() + 4);
  PutBigEndian(
      png, png.size() - 4,
      static_cast<std::uint32_t>(crc32(0, chunk.data(), chunk.size())));
}

// A palette PNG of one row, `depth` bits an index, with `colours` palette
// entries (greys) and, when `alpha` is given, their transparency.
Bytes PalettePng(int depth, const std::vector<int>& indices, int colours,
                 const Bytes& alpha = {}) {
  Bytes png = BytesOf("\x89PNG\r\n\x1A\n");
  Bytes header(13, 0);
  PutBigEndian(header, 0, static_cast<std::uint32_t>(indices.size()));
  PutBigEndian(header, 4, 1);
  header[8] = static_cast<std::uint8_t>(depth);
  header[9] = 3;  // colour type: palette
  AppendChunk(png, "IHDR", header);
  Bytes palette;
  for (int i = 0; i < colours; ++i) {
    palette.insert(palette.end(), 3, static_cast<std::uint8_t>(i * 40));
  }
  AppendChunk(png, "PLTE", palette);
  if (!alpha.empty()) AppendChunk(png, "tRNS", alpha);
  Bytes row(1 + (indices.size() * depth + 7) / 8, 0);  // filter 0, packed
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::size_t bit = i * depth;
    row[1 + bit / 8] |=
        static_cast<std::uint8_t>(indices[i] << (8 - depth - bit % 8));
  }
  uLongf size = compressBound(static_cast<uLong>(row.size()));
  Bytes compressed(size);
  compress(compressed.data(), &size, row.data(),
           static_cast<uLong>(row.size()));
  compressed.resize(size);
  AppendChunk(png, "IDAT", compressed);
  AppendChunk(png, "IEND", {});
  return png;
}

// A pixel whose index is past the palette is an error in the PNG format:
// refused, never shown black.
TEST(PngPaletteTest, AnIndexPastThePaletteIsRefusedAsDamaged) {
  struct Case {
    std::string name;
    Bytes file;
    std::string reason;  // empty when read
  };
  const std::vector<Case> kCases = {
      {"8 bits, index 5 of 2", PalettePng(8, {0, 1, 5, 1}, 2),
       "damaged PNG: a pixel indexes colour 5 of a 2-colour palette"},
      {"8 bits, the last colour", PalettePng(8, {0, 1, 1, 0}, 2), ""},
      {"1 bit, index 1 of 1", PalettePng(1, {0, 0, 1, 0}, 1),
       "damaged PNG: a pixel indexes colour 1 of a 1-colour palette"},
      {"2 bits, index 3 of 3", PalettePng(2, {0, 3, 2, 1}, 3),
       "damaged PNG: a pixel indexes colour 3 of a 3-colour palette"},
      {"4 bits, every colour of 16", PalettePng(4, {0, 15, 7, 8}, 16), ""},
      {"4 bits, index 9 of 9", PalettePng(4, {9, 0, 1, 2}, 9),
       "damaged PNG: a pixel indexes colour 9 of a 9-colour palette"},
      {"transparent, index 3 of 2", PalettePng(8, {0, 3}, 2, {0x80}),
       "damaged PNG: a pixel indexes colour 3 of a 2-colour palette"},
      {"transparent, inside", PalettePng(8, {0, 1}, 2, {0x80}), ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const PictureRead read = ReadPictureFile(c.file, {});
    EXPECT_EQ(read.reason, c.reason);
    EXPECT_EQ(read.picture.empty(), !c.reason.empty());
  }
  // Read, each pixel is its palette entry's colour.
  const std::vector<int> indices = {0, 15, 7, 8, 3};
  const PictureRead read =
      ReadPictureFile(PalettePng(4, indices, 16), kScreenSize);
  ASSERT_TRUE(read.Read()) << read.reason;
  for (std::size_t x = 0; x < indices.size(); ++x) {
    const auto grey = static_cast<std::uint8_t>(indices[x] * 40 % 256);
    EXPECT_EQ(read.picture.at(static_cast<int>(x), 0), (Rgb{grey, grey, grey}))
        << x;
  }
}

// Decompression bombs: a header that asks for more pixels than any picture
// Morvane takes is refused from the header, before anything is allocated
// for the pixels (an allocation of that size would fail the sanitizer
// build).
TEST_F(PictureFileTest, HugeSizesAreRefusedFromTheHeader) {
  const Bytes png = Read(Make("-size 4x4 xc:red", "PNG24:small.png"));
  ASSERT_EQ(BigEndian(png, 16), 4u);
  const Bytes jpeg = Read(Make("-size 4x4 xc:red", "small.jpg"));
  struct Case {
    std::string name;
    Bytes file;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"PNG 60000 x 10", PngOfSize(png, 60000, 10), "too large: 60000 x 10"},
      {"PNG 20000 x 20000", PngOfSize(png, 20000, 20000),
       "too large: 20000 x 20000"},
      {"PNG 4000000000 x 1", PngOfSize(png, 4'000'000'000u, 1),
       "too large: 4000000000 x 1"},
      {"JPEG 60000 x 10", JpegOfSize(jpeg, 60000, 10), "too large: 60000 x 10"},
      {"JPEG 20000 x 20000", JpegOfSize(jpeg, 20000, 20000),
       "too large: 20000 x 20000"},
      {"GIF 60000 x 10", GifOfSize(60000, 10), "too large: 60000 x 10"},
      {"GIF 20000 x 20000", GifOfSize(20000, 20000),
       "too large: 20000 x 20000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadPictureFile(c.file, kScreenSize).reason, c.reason) << c.name;
  }
  // At the limit the header is taken, and the missing pixels refused.
  EXPECT_EQ(ReadPictureFile(PngOfSize(png, 10000, 10000), kScreenSize).reason,
            "truncated PNG");
  EXPECT_EQ(ReadPictureFile(GifOfSize(10000, 10000), kScreenSize).reason,
            "truncated GIF");
}

// A file cut anywhere is refused, or, where the cut spares every pixel (a
// missing end marker), read whole: never half a picture.
TEST_F(PictureFileTest, TruncatedFilesAreRefusedNeverHalfRead) {
  std::vector<std::string> names = {"progressive.jpg", "interlaced.png"};
  for (const PictureFormat& format : PictureFormats()) {
    names.push_back("rose" + std::string(format.endings[0]));
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path =
        Make(kRose + (name == "progressive.jpg"  ? " -interlace JPEG"
                      : name == "interlaced.png" ? " -interlace PNG"
                                                 : ""),
             name);
    const Bytes file = Read(path);
    const PictureRead whole = ReadPictureFile(file, kScreenSize);
    ASSERT_TRUE(whole.Read()) << whole.reason;
    int refused = 0;
    for (std::size_t length = 0; length < file.size();
         length += length < 256 ? 1 : 7) {
      const PictureRead cut =
          ReadPictureFile(std::span(file.data(), length), kScreenSize);
      if (cut.Read()) {
        ASSERT_EQ(cut.picture.pixels(), whole.picture.pixels())
            << "cut to " << length << " of " << file.size();
      } else {
        ASSERT_FALSE(cut.reason.empty());
        ++refused;
      }
    }
    EXPECT_GT(refused, 0);
    // Cut in the middle of its pixels, a file says so.
    EXPECT_EQ(ReadPictureFile(std::span(file.data(), file.size() * 3 / 4),
                              kScreenSize)
                  .reason,
              "truncated " + std::string(PictureFormatOf(file)->name));
  }
}

// Bytes changed inside the pixel data: a PNG's checksums catch it; the
// others are read or refused, without a fault (the sanitizer build and the
// fuzzers watch for those).
TEST_F(PictureFileTest, CorruptFilesAreRefusedOrReadWithoutAFault) {
  for (const PictureFormat& format : PictureFormats()) {
    const std::string name = "rose" + std::string(format.endings[0]);
    SCOPED_TRACE(name);
    const Bytes file = Read(Make(kRose, name));
    for (int trial = 0; trial < 40; ++trial) {
      Bytes corrupt = file;
      const std::size_t at = file.size() / 4 + trial * (file.size() / 60);
      corrupt[at] ^= 0x5A;
      corrupt[at + 1] ^= 0xFF;
      const PictureRead read = ReadPictureFile(corrupt, kScreenSize);
      if (format.name == "PNG") {
        EXPECT_EQ(read.reason.rfind("damaged PNG: ", 0), 0u) << read.reason;
      } else if (read.Read()) {
        EXPECT_EQ(read.picture.width(), 70);
      } else {
        EXPECT_FALSE(read.reason.empty());
      }
    }
  }
}

// The format is the content's, never the name's.
TEST_F(PictureFileTest, ContentDecidesTheFormatNotTheName) {
  const Bytes jpeg = Read(Make(kRose, "JPEG:really_a_jpeg.png"));
  ASSERT_NE(PictureFormatOf(jpeg), nullptr);
  EXPECT_EQ(PictureFormatOf(jpeg)->name, "JPEG");
  EXPECT_TRUE(ReadPictureFile(jpeg, kScreenSize).Read());
  struct Case {
    std::string name;
    Bytes file;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"empty", {}, "empty file"},
      {"text", BytesOf("hello, world\n"),
       "not a PNG, GIF, JPEG or BMP picture"},
      {"a screen file", Bytes(6912, 0x55),
       "not a PNG, GIF, JPEG or BMP picture"},
      {"a PNG signature and text",
       BytesOf("\x89PNG\r\n\x1A\nhello world, "
               "this is not a header"),
       "damaged PNG: no header chunk first"},
      {"a PNG signature alone", BytesOf("\x89PNG\r\n\x1A\n"), "truncated PNG"},
      {"GIF87a alone", BytesOf("GIF87a"), "truncated GIF"},
      {"a JPEG start alone", Bytes{0xFF, 0xD8, 0xFF}, "truncated JPEG"},
      {"BM alone", BytesOf("BM"), "truncated BMP"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadPictureFile(c.file, kScreenSize).reason, c.reason) << c.name;
  }
}

}  // namespace
}  // namespace morvane::picture
