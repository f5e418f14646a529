// The picture modes on the command line: --colour, --colour=exact and
// --mono with their options, through the real binary, on pictures that
// ImageMagick makes at test time and reads back from the screens.
#include "convert/picture_conversion.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/in_process_run.hpp"
#include "run_morvane.hpp"
#include "spectrum/tape_image.hpp"
#include "support/picture_fixtures.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bitmaps.hpp"

namespace morvane::app {
namespace {

using testing::Lines;
using testing::Result;
using testing::RunInProcess;

using testing::AllCombinationsPixel;
using testing::Colour;
using testing::FirstRgbDifference;
using testing::HaveImageMagick;
using testing::kNoImageMagick;
using testing::MakeWithConvert;
using testing::PictureFile;
using testing::ProgramRun;
using testing::RawRgb;
using testing::ReadFile;
using testing::RunMorvane;
using testing::ScreenAsRgb;
using testing::SpectrumColour;
using testing::TempDir;

constexpr int kWidth = 256;
constexpr int kHeight = 192;

std::string ConvertedLines(const std::string& file, const std::string& scr) {
  return Lines({"File : " + file, "Converting", "Saving : " + scr,
                "Succesfully completed."});
}

std::string AllCombinations() {
  return RawRgb(kWidth, kHeight, AllCombinationsPixel);
}

// A smooth picture of many colours, wider than the screen's shape, so that
// each dither, fit and BRIGHT choice shows.
std::string Gradient(int width, int height) {
  return RawRgb(width, height, [&](int x, int y) {
    return Colour{static_cast<std::uint8_t>(x * 255 / (width - 1)),
                  static_cast<std::uint8_t>(y * 255 / (height - 1)),
                  static_cast<std::uint8_t>(255 - x * 255 / (width - 1))};
  });
}

std::set<std::uint8_t> AttributesOf(const std::string& screen) {
  std::set<std::uint8_t> attributes;
  for (std::size_t i = spectrum::kDisplayFileSize; i < screen.size(); ++i) {
    attributes.insert(static_cast<std::uint8_t>(screen[i]));
  }
  return attributes;
}

class PictureConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveImageMagick()) GTEST_SKIP() << kNoImageMagick;
  }
  TempDir dir_;
};

// Every option of the picture modes that is missing what it needs, goes
// against another or has a bad value: one line naming the option, status
// 2, nothing converted; without FILE too, where the list would start.
TEST(PictureOptionsTest, UsageErrors) {
  TempDir dir;
  const std::string file = dir.Write("f.png", "not read");
  const std::string needs =
      " needs --colour or --mono: it tells how a picture of any kind is "
      "converted\n";
  const std::string own_attributes =
      " cannot go with --attributes: a colour screen has an attribute of its "
      "own in every cell\n";
  const std::string as_it_is = ": an exact picture is converted as it is\n";
  const std::string png_conflict =
      ": it takes screen FILEs and writes only their pictures\n";
  const std::string one_kind = ": a screen is either in colour or monochrome\n";
  const std::string dithers =
      ": takes none, floyd-steinberg, atkinson or ordered\n";
  const std::string fits = ": takes pad, crop or stretch\n";
  const std::string brights = ": takes auto, off or on\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> kCases = {
      {{"--dither=none", file}, "morvane: --dither" + needs},
      {{"--dither", "atkinson", file}, "morvane: --dither" + needs},
      {{"--fit=crop", file}, "morvane: --fit" + needs},
      {{"--bright=on", file}, "morvane: --bright" + needs},
      {{"--attributes", "--bright=off", file}, "morvane: --bright" + needs},
      {{"--colour", "--attributes", file},
       "morvane: --colour" + own_attributes},
      {{"--attributes=7", "--color", file},
       "morvane: --color" + own_attributes},
      {{"--colour=exact", "--attributes", file},
       "morvane: --colour=exact" + own_attributes},
      {{"--colour=exact", "--dither=none", file},
       "morvane: --colour=exact cannot go with --dither" + as_it_is},
      {{"--fit=stretch", "--color=exact", file},
       "morvane: --color=exact cannot go with --fit" + as_it_is},
      {{"--colour", "--to-png", file},
       "morvane: --to-png cannot go with --colour" + png_conflict},
      {{"--to-png", "--color=exact", file},
       "morvane: --to-png cannot go with --color=exact" + png_conflict},
      {{"--mono", "--to-png", file},
       "morvane: --to-png cannot go with --mono" + png_conflict},
      {{"--to-png", "--dither=none", file},
       "morvane: --to-png cannot go with --dither" + png_conflict},
      {{"--colour", "--mono", file},
       "morvane: --mono cannot go with --colour" + one_kind},
      {{"--mono", "--color=exact", file},
       "morvane: --color cannot go with --mono" + one_kind},
      {{"--colour", "--dither=fs", file}, "morvane: --dither=fs" + dithers},
      {{"--mono", "--dither=", file}, "morvane: --dither=" + dithers},
      {{"--mono", "--dither"},
       "morvane: --dither needs a value: none, "
       "floyd-steinberg, atkinson or ordered\n"},
      {{"--colour", "--fit=fill", file}, "morvane: --fit=fill" + fits},
      {{"--colour", "--fit", "Pad", file}, "morvane: --fit=Pad" + fits},
      {{"--colour", "--bright=yes", file}, "morvane: --bright=yes" + brights},
      {{"--colour=exactly", file},
       "morvane: --colour=exactly: takes no value, or exact (--colour=exact: "
       "only a picture a Spectrum shows as it is)\n"},
      {{"--color="},
       "morvane: --color=: takes no value, or exact (--color=exact: only a "
       "picture a Spectrum shows as it is)\n"},
      // Without FILE: the list would start, with the same options.
      {{"--fit=pad"}, "morvane: --fit" + needs},
      {{"--colour", "--attributes=0x47"}, "morvane: --colour" + own_attributes},
      {{"--colour=exact", "--dither=ordered"},
       "morvane: --colour=exact cannot go with --dither" + as_it_is},
  };
  for (const Case& c : kCases) {
    const Result result = RunInProcess(c.args);
    EXPECT_EQ(result.status, 2) << c.args.front();
    EXPECT_EQ(result.out, "") << c.args.front();
    EXPECT_EQ(result.err, c.err) << c.args.front();
  }
  EXPECT_EQ(RunInProcess({"--mono=x", file}).err,
            "morvane: unknown option: --mono=x\n"
            "Try 'morvane --help' for more information.\n");
  // The binary agrees, with the list's start too.
  const ProgramRun run = RunMorvane({"--colour", "--attributes"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "morvane: --colour" + own_attributes);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"f.png"});
}

// The options in force: each makes the screen it says, and each value of
// each differs from the others where the picture lets it.
TEST_F(PictureConversionTest, EachOptionMakesItsScreen) {
  const std::string png =
      PictureFile(dir_, 320, 120, Gradient(320, 120), "wide.png");
  ASSERT_NE(png, "");
  const std::string scr = dir_.Join("wide.scr");
  const auto screen_with = [&](std::vector<std::string> args) {
    args.push_back(png);
    const ProgramRun run = RunMorvane(args);
    EXPECT_EQ(run.status, 0) << args.front() << ": " << run.err;
    EXPECT_EQ(run.out, ConvertedLines(png, scr)) << args.front();
    EXPECT_EQ(run.err, "") << args.front();
    return ReadFile(scr);
  };

  const std::string colour = screen_with({"--colour"});
  EXPECT_EQ(colour.size(), spectrum::kFullScreenSize);
  EXPECT_EQ(screen_with({"--color"}), colour);
  EXPECT_EQ(screen_with({"--colour", "--dither=floyd-steinberg"}), colour);
  EXPECT_EQ(screen_with({"--colour", "--fit=pad", "--bright=auto"}), colour);

  std::set<std::string> dithers;
  for (const char* dither :
       {"none", "floyd-steinberg", "atkinson", "ordered"}) {
    dithers.insert(
        screen_with({"--colour", std::string("--dither=") + dither}));
  }
  EXPECT_EQ(dithers.size(), 4u) << "two dithers gave the same screen";

  // Padded, the 8:3 picture leaves black bands above and below; cropped and
  // stretched it fills the screen.
  std::set<std::string> fits;
  for (const char* fit : {"pad", "crop", "stretch"}) {
    const std::string screen =
        screen_with({"--colour", std::string("--fit=") + fit});
    fits.insert(screen);
    const std::string rgb = ScreenAsRgb(scr);
    ASSERT_EQ(rgb.size(), std::size_t{kWidth * kHeight * 3}) << fit;
    const bool top_row_black =
        rgb.substr(0, kWidth * 3) == std::string(kWidth * 3, '\0');
    EXPECT_EQ(top_row_black, std::string(fit) == "pad") << fit;
  }
  EXPECT_EQ(fits.size(), 3u);

  for (const std::uint8_t attribute :
       AttributesOf(screen_with({"--colour", "--bright=off"}))) {
    EXPECT_EQ(attribute & 0x40, 0) << static_cast<int>(attribute);
  }
  for (const std::uint8_t attribute :
       AttributesOf(screen_with({"--colour", "--bright=on"}))) {
    EXPECT_EQ(attribute & 0x40, 0x40) << static_cast<int>(attribute);
  }

  // Monochrome: the display file alone, or with the attribute byte given,
  // whose BRIGHT --bright sets or clears.
  EXPECT_EQ(screen_with({"--mono"}).size(), spectrum::kDisplayFileSize);
  const std::string mono_07 = screen_with({"--mono", "--attributes=0x07"});
  ASSERT_EQ(mono_07.size(), spectrum::kFullScreenSize);
  EXPECT_EQ(AttributesOf(mono_07), std::set<std::uint8_t>{0x07});
  EXPECT_EQ(
      AttributesOf(screen_with({"--mono", "--attributes", "--bright=on"})),
      std::set<std::uint8_t>{0x78});
  EXPECT_EQ(AttributesOf(
                screen_with({"--mono", "--attributes=0xC7", "--bright=off"})),
            std::set<std::uint8_t>{0x87});
  std::set<std::string> mono_dithers;
  for (const char* dither :
       {"none", "floyd-steinberg", "atkinson", "ordered"}) {
    mono_dithers.insert(
        screen_with({"--mono", std::string("--dither=") + dither}));
  }
  EXPECT_EQ(mono_dithers.size(), 4u);
}

// --tap with a picture mode: the tape carries the very screen, always in its
// 6912-byte form, under the name asked for.
TEST_F(PictureConversionTest, TheTapeCarriesThePicturesScreen) {
  const std::string png =
      PictureFile(dir_, 64, 48, Gradient(64, 48), "small.png");
  ASSERT_NE(png, "");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{
           {"--colour", "--tap"}, {"--mono", "--tap-name=PICTURE"}}) {
    const ProgramRun run = RunMorvane({args[0], args[1], png});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Lines({"File : " + png, "Converting",
                              "Saving : " + dir_.Join("small.scr"),
                              "Saving : " + dir_.Join("small.tap"),
                              "Succesfully completed."}));
    std::string full = ReadFile(dir_.Join("small.scr"));
    if (full.size() == spectrum::kDisplayFileSize) {
      full += std::string(spectrum::kAttributeFileSize, '\x38');
    }
    const std::vector<std::uint8_t> bytes(full.begin(), full.end());
    const std::vector<std::uint8_t> tape = spectrum::BuildTapeImage(
        args[1] == "--tap" ? "small" : "PICTURE", bytes);
    EXPECT_TRUE(ReadFile(dir_.Join("small.tap")) ==
                std::string(tape.begin(), tape.end()))
        << args[0];
  }
}

// A picture that obeys the Spectrum's rules comes back from --colour pixel
// for pixel, whatever the dither, as ImageMagick reads the screen: every
// ink, paper and BRIGHT combination, in each lossless format.
TEST_F(PictureConversionTest, AllCombinationsComeBackPixelForPixel) {
  const std::string raw = AllCombinations();
  for (const char* output : {"all.png", "GIF:all.gif", "BMP3:all.bmp",
                             "PNG24:all-24.png", "BMP:all-v5.bmp"}) {
    const std::string picture = PictureFile(dir_, kWidth, kHeight, raw, output);
    ASSERT_NE(picture, "") << output;
    for (const std::vector<std::string>& options :
         std::vector<std::vector<std::string>>{{"--colour"},
                                               {"--colour", "--dither=none"},
                                               {"--colour", "--dither=ordered"},
                                               {"--colour=exact"}}) {
      std::vector<std::string> args = options;
      args.push_back(picture);
      const ProgramRun run = RunMorvane(args);
      ASSERT_EQ(run.status, 0)
          << output << " " << options.back() << ": " << run.err;
      const std::string scr = picture.substr(0, picture.rfind('.')) + ".scr";
      EXPECT_EQ(FirstRgbDifference(ScreenAsRgb(scr), raw, kWidth), "")
          << output << " " << options.back();
    }
  }
}

// --colour=exact takes nothing but such a picture: each cell that breaks
// the rules is named, the first 20 of them and then how many more, status
// 1, nothing written and the old screen kept.
TEST_F(PictureConversionTest, ExactNamesEveryCellThatBreaksTheRules) {
  const Colour white = SpectrumColour(7, false);
  const auto three_colours_and_mixed = [&](int x, int y) {
    // Cell 12,5: black, red and blue; cell 13,5: normal red and bright blue.
    if (y / 8 == 5 && x / 8 == 12) {
      return x % 8 < 3   ? SpectrumColour(0, false)
             : x % 8 < 6 ? SpectrumColour(2, false)
                         : SpectrumColour(1, false);
    }
    if (y / 8 == 5 && x / 8 == 13) {
      return SpectrumColour(x % 2 == 0 ? 2 : 1, x % 2 != 0);
    }
    return white;
  };
  const std::string two =
      PictureFile(dir_, kWidth, kHeight,
                  RawRgb(kWidth, kHeight, three_colours_and_mixed), "two.png");
  ASSERT_NE(two, "");
  dir_.Write("two.scr", "old screen");
  ProgramRun run = RunMorvane({"--colour=exact", two});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "File : " + two + "\n");
  EXPECT_EQ(
      run.err,
      "morvane: " + two +
          ": not a screen as it is: 2 cells break the Spectrum's rules\n"
          "  cell 12,5 (x 96-103, y 40-47): 3 colours\n"
          "  cell 13,5 (x 104-111, y 40-47): normal and BRIGHT colours\n");
  EXPECT_EQ(ReadFile(dir_.Join("two.scr")), "old screen");

  // 25 cells of three colours along the top: 20 named, then the rest.
  const auto many = [&](int x, int y) {
    if (y < 8 && x < 25 * 8) return SpectrumColour(x % 3 + 1, false);
    return white;
  };
  const std::string crowded = PictureFile(
      dir_, kWidth, kHeight, RawRgb(kWidth, kHeight, many), "crowded.png");
  run = RunMorvane({"--colour=exact", crowded});
  EXPECT_EQ(run.status, 1);
  std::string expected = "morvane: " + crowded +
                         ": not a screen as it is: 25 cells break the "
                         "Spectrum's rules\n";
  for (int column = 0; column < 20; ++column) {
    expected += "  cell " + std::to_string(column) + ",0 (x " +
                std::to_string(column * 8) + "-" +
                std::to_string(column * 8 + 7) + ", y 0-7): 3 colours\n";
  }
  expected += "  and 5 more\n";
  EXPECT_EQ(run.err, expected);

  // Another size, and BRIGHT forbidden where the picture has it.
  const std::string small = PictureFile(
      dir_, 128, 96, RawRgb(128, 96, AllCombinationsPixel), "small.png");
  run = RunMorvane({"--colour=exact", small});
  EXPECT_EQ(run.err, "morvane: " + small +
                         ": not a screen as it is: 128 x 96, not 256 x 192\n");
  // A large JPEG is told by its own size, not the reduced one a colour
  // conversion would decode it at.
  const std::string large =
      MakeWithConvert(dir_, "rose: -resize 1024x768!", "large.jpg");
  run = RunMorvane({"--colour=exact", large});
  EXPECT_EQ(run.err,
            "morvane: " + large +
                ": not a screen as it is: 1024 x 768, not 256 x 192\n");
  const std::string all =
      PictureFile(dir_, kWidth, kHeight, AllCombinations(), "all.png");
  run = RunMorvane({"--colour=exact", "--bright=off", all});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("not a screen as it is: "), std::string::npos);
  EXPECT_NE(run.err.find("  cell 8,2 (x 64-71, y 16-23): BRIGHT colours, but "
                         "BRIGHT is off\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{
                              ".source.ppm", "all.png", "crowded.png",
                              "large.jpg", "small.png", "two.png", "two.scr"}));
}

// --mono on a black-and-white 1-bit bitmap of the screen's size gives the
// default conversion's bytes, with --attributes too.
TEST_F(PictureConversionTest, MonoOfABlackAndWhiteBitmapIsTheDefault) {
  const auto bitmap = [](const testing::BitmapOptions& options) {
    return testing::AsText(
        testing::MakeBitmap(testing::AsymmetricPicture(), options));
  };
  const std::string checker = RawRgb(kWidth, kHeight, [](int x, int y) {
    return (x / 3 + y / 5) % 2 ? Colour{255, 255, 255} : Colour{0, 0, 0};
  });
  std::vector<std::string> sources = {
      dir_.Write("bottom-up.bmp", bitmap({})),
      dir_.Write("top-down.bmp", bitmap({.height = -192})),
      dir_.Write("white-first.bmp", bitmap({.white_first = true})),
      PictureFile(dir_, kWidth, kHeight, checker, "BMP3:magick.bmp",
                  "-type bilevel"),
  };
  for (const std::string& source : sources) {
    ASSERT_NE(source, "");
    const std::string scr = source.substr(0, source.size() - 4) + ".scr";
    for (const std::string& attributes :
         {std::string(), std::string("--attributes=0x29")}) {
      std::vector<std::string> plain = {source};
      if (!attributes.empty()) plain.insert(plain.begin(), attributes);
      ASSERT_EQ(RunMorvane(plain).status, 0) << source;
      const std::string expected = ReadFile(scr);
      std::vector<std::string> mono = plain;
      mono.insert(mono.begin(), "--mono");
      const ProgramRun run = RunMorvane(mono);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(ReadFile(scr) == expected) << source << " " << attributes;
    }
  }
}

// A PNG whose header gives another size, its checksum made right again so
// that only the size is wrong.
std::string WithPngSize(std::string png, std::uint32_t width,
                        std::uint32_t height) {
  // The IHDR chunk: length at 8, type at 12, width at 16, height at 20, its
  // CRC after its 13 bytes.
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 12; i < 12 + 4 + 13; ++i) {
    crc ^= static_cast<unsigned char>(png[i]);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
  }
  crc ^= 0xFFFFFFFF;
  for (int i = 0; i < 4; ++i) {
    png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  }
  return png;
}

// Every bad input gets one line with its reason on standard error, status
// 1, and nothing written: the old screen is kept. Nothing blocks (an alarm
// would end the run with 142), nothing crashes.
TEST_F(PictureConversionTest, BadInputsAreRefusedWithTheirReason) {
  const std::string rose_png =
      ReadFile(MakeWithConvert(dir_, "rose:", "rose.png"));
  const std::string rose_gif =
      ReadFile(MakeWithConvert(dir_, "rose:", "rose.gif"));
  const std::string rose_jpg =
      ReadFile(MakeWithConvert(dir_, "rose:", "rose.jpg"));
  const std::string strip_png = ReadFile(
      MakeWithConvert(dir_, "rose: -crop 70x10+0+0 +repage", "strip.png"));
  const auto half = [](const std::string& s) {
    return s.substr(0, s.size() / 2);
  };
  const auto damaged = [](std::string s) {
    for (std::size_t i = s.size() / 2; i < s.size() / 2 + 16; ++i)
      s[i] = '\xFF';
    return s;
  };
  const std::string wide_bmp = [&] {
    std::string bmp =
        testing::AsText(testing::MakeBitmap(testing::AsymmetricPicture(), {}));
    const std::uint32_t width = 60000;
    for (int i = 0; i < 4; ++i)
      bmp[18 + i] = static_cast<char>(width >> (8 * i));
    return bmp;
  }();
  struct Case {
    std::string name;
    std::string bytes;
    std::string reason;  // the line after "morvane: PATH: "
  };
  const std::vector<Case> kCases = {
      {"truncated.png", half(rose_png), "truncated PNG"},
      {"truncated.gif", half(rose_gif), "truncated GIF"},
      {"truncated.jpg", half(rose_jpg), "truncated JPEG"},
      {"damaged.png", damaged(rose_png), "damaged PNG: "},
      {"damaged.gif", damaged(rose_gif), "damaged GIF: "},
      {"damaged.jpg", damaged(rose_jpg), "damaged JPEG: "},
      {"words.png", "these are words, not a picture\n",
       "not a PNG, GIF, JPEG or BMP picture"},
      {"empty.jpg", "", "empty file"},
      {"wide.png", WithPngSize(strip_png, 60000, 10), "too large: 60000 x 10"},
      {"many.png", WithPngSize(strip_png, 20000, 6000),
       "too large: 20000 x 6000"},
      {"wide.bmp", wide_bmp, "too large: 60000 x 192"},
  };
  for (const Case& c : kCases) {
    const std::string path = dir_.Write(c.name, c.bytes);
    const std::string scr = path.substr(0, path.rfind('.')) + ".scr";
    dir_.Write(scr.substr(dir_.path().size() + 1), "old screen");
    const ProgramRun run = RunMorvane({"--colour", path}, [] {
      alarm(20);
      return true;
    });
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, "File : " + path + "\n") << c.name;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1)
                  .rfind("morvane: " + path + ": " + c.reason, 0),
              0u)
        << c.name << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name;
    EXPECT_EQ(ReadFile(scr), "old screen") << c.name;
    std::remove(scr.c_str());
  }

  // A CMYK JPEG: refused, saying why.
  const std::string cmyk =
      MakeWithConvert(dir_, "-size 64x48 xc:red -colorspace CMYK", "cmyk.jpg");
  const ProgramRun run = RunMorvane({"--mono", cmyk});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "morvane: " + cmyk + ": CMYK JPEG pictures are not supported\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.Join("cmyk.scr")));
}

// Anything but a regular file named like a picture is refused unopened, as
// the default conversion refuses it, and nothing waits: a FIFO no one
// writes, a device that never ends, a directory.
TEST_F(PictureConversionTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  const std::string fifo = dir_.Join("fifo.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string device = dir_.Join("zero.png");
  ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
  const std::string directory = dir_.MakeDir("folder.png");
  const std::string good =
      PictureFile(dir_, 32, 24, Gradient(32, 24), "good.gif");
  const ProgramRun run =
      RunMorvane({"--colour", fifo, device, directory, good}, [] {
        alarm(20);
        return true;
      });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "File : " + fifo + "\nFile : " + device +
                         "\nFile : " + directory + "\n" +
                         ConvertedLines(good, dir_.Join("good.scr")));
  EXPECT_EQ(run.err,
            "morvane: " + fifo + ": a named pipe (FIFO), not a regular file\n" +
                "morvane: " + device + ": a device, not a regular file\n" +
                "morvane: " + directory + ": is a directory\n");
  EXPECT_EQ(ReadFile(dir_.Join("good.scr")).size(), spectrum::kFullScreenSize);
}

// What converts although it may look as if it should not: a JPEG called
// .png (the content decides), an animated GIF (its first frame), a 16-bit
// PNG with alpha, a picture of one pixel and one of 10,000 x 1.
TEST_F(PictureConversionTest, UnusualPicturesConvert) {
  struct Case {
    std::string name;
    std::string args;  // for convert
    std::string fit;
    // Pixels of the screen as ImageMagick reads it, each x, y and colour.
    std::vector<std::pair<std::pair<int, int>, Colour>> pixels;
  };
  const Colour red = SpectrumColour(2, true);
  const Colour blue = SpectrumColour(1, true);
  const Colour black{};
  const std::vector<Case> kCases = {
      {"jpeg.png",
       "-size 256x192 xc:red JPEG:",
       "pad",
       {{{0, 0}, red}, {{255, 191}, red}}},
      {"animated.gif",
       "-delay 10 -size 256x192 xc:red xc:blue",
       "pad",
       {{{0, 0}, red}, {{128, 96}, red}, {{255, 191}, red}}},
      {"deep.png",
       "-size 256x192 xc:blue -alpha set -channel A -evaluate set 100% "
       "+channel -depth 16 PNG64:",
       "pad",
       {{{0, 0}, blue}, {{255, 191}, blue}}},
      {"dot.png",
       "-size 1x1 xc:red",
       "pad",
       {{{128, 96}, red}, {{0, 96}, black}, {{255, 96}, black}}},
      {"line.png", "-size 10000x1 xc:blue", "pad", {{{0, 0}, black}}},
      {"cut-line.png",
       "-size 10000x1 xc:blue",
       "crop",
       {{{0, 0}, blue}, {{128, 96}, blue}, {{255, 191}, blue}}},
      {"stretched-line.png",
       "-size 10000x1 xc:blue",
       "stretch",
       {{{0, 0}, blue}, {{255, 191}, blue}}},
      {"column.png",
       "-size 1x10000 xc:blue",
       "crop",
       {{{0, 0}, blue}, {{255, 191}, blue}}},
  };
  for (const Case& c : kCases) {
    const std::size_t colon = c.args.rfind(':');
    const bool prefixed =
        colon != std::string::npos && colon + 1 == c.args.size();
    const std::string args =
        prefixed ? c.args.substr(0, c.args.rfind(' ')) : c.args;
    const std::string output =
        prefixed ? c.args.substr(c.args.rfind(' ') + 1) + c.name : c.name;
    const std::string path = MakeWithConvert(dir_, args, output);
    ASSERT_NE(path, "") << c.name;
    const ProgramRun run = RunMorvane({"--colour", "--fit=" + c.fit, path});
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    const std::string scr = path.substr(0, path.rfind('.')) + ".scr";
    const std::string rgb = ScreenAsRgb(scr);
    ASSERT_EQ(rgb.size(), std::size_t{kWidth * kHeight * 3}) << c.name;
    for (const auto& [at, colour] : c.pixels) {
      const std::size_t i =
          (static_cast<std::size_t>(at.second) * kWidth + at.first) * 3;
      EXPECT_EQ((Colour{static_cast<std::uint8_t>(rgb[i]),
                        static_cast<std::uint8_t>(rgb[i + 1]),
                        static_cast<std::uint8_t>(rgb[i + 2])}),
                colour)
          << c.name << " at " << at.first << "," << at.second;
    }
  }
}

// Two pictures of one run that give one screen (photo.png and photo.jpg):
// the later ones are refused, naming the first, whose screen stays; the
// tape is refused with them.
TEST_F(PictureConversionTest, PicturesOfOneNameAreNotAllWritten) {
  const std::string png =
      PictureFile(dir_, 64, 48, Gradient(64, 48), "photo.png");
  const std::string jpg = MakeWithConvert(dir_, "rose:", "photo.jpg");
  const std::string gif = MakeWithConvert(dir_, "logo:", "photo.GIF");
  ASSERT_NE(gif, "");
  ASSERT_EQ(RunMorvane({"--colour", png}).status, 0);
  const std::string alone = ReadFile(dir_.Join("photo.scr"));
  const ProgramRun run = RunMorvane({"--colour", "--tap", png, jpg, gif});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "morvane: " + jpg +
                         ": refused: its screen file was already written "
                         "from " +
                         png + "\nmorvane: " + gif +
                         ": refused: its screen file was already written "
                         "from " +
                         png + "\n");
  EXPECT_TRUE(ReadFile(dir_.Join("photo.scr")) == alone);
  // The same picture given twice makes the same screen twice.
  EXPECT_EQ(RunMorvane({"--mono", png, png}).status, 0);
}

}  // namespace
}  // namespace morvane::app
