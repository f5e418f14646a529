#include "convert/png_conversion.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/to_png.hpp"
#include "png_reading.hpp"
#include "run_morvane.hpp"
#include "spectrum/zx0.hpp"
#include "support/child_process.hpp"
#include "support/external_tools.hpp"
#include "support/special_files.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bitmaps.hpp"

namespace morvane::app {
namespace {

using testing::AsText;
using testing::Picture;
using testing::ReadFile;
using testing::RgbPixels;
using testing::TempDir;

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xC0C0C0;

struct Result {
  int status;
  std::string out;
  std::string err;
};

Result ToPng(const std::vector<std::string>& files, bool quiet = false) {
  std::ostringstream out, err;
  const int status = RunToPng(files, out, err, quiet);
  return {status, out.str(), err.str()};
}

std::string ConvertedLines(const std::string& file) {
  return "File : " + file + "\nSaving : " + file +
         ".png\nSuccesfully completed.\n";
}

// The first pixel where the PNG differs from the picture shown in `ink` on
// `paper`, as "x,y: got COLOUR", "" when none, or why it could not be read.
std::string PngDifference(const std::string& png, const Picture& picture,
                          std::uint32_t ink, std::uint32_t paper) {
  std::string error;
  const std::optional<RgbPixels> pixels = testing::ReadPng(png, error);
  if (!pixels) return "unreadable: " + error;
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      const std::uint32_t got = pixels->At(x, y);
      if (got != (picture.At(x, y) ? ink : paper)) {
        std::ostringstream where;
        where << x << "," << y << ": got " << std::hex << got;
        return where.str();
      }
    }
  }
  return "";
}

struct Pattern {
  std::string name;
  Picture picture;
};

std::vector<Pattern> Patterns() {
  std::vector<Pattern> patterns;
  Picture all_ink;
  all_ink.dark.assign(all_ink.dark.size(), true);
  patterns.push_back({"all ink", all_ink});
  patterns.push_back({"all paper", Picture{}});
  Picture checkerboard;
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) checkerboard.Set(x, y, (x + y) % 2 == 0);
  }
  patterns.push_back({"checkerboard", checkerboard});
  // The lines either side of the boundaries between the screen's thirds.
  for (const int y : {63, 64, 127, 128}) {
    for (const int x : {0, 255}) {
      Picture single;
      single.Set(x, y, true);
      patterns.push_back(
          {"pixel " + std::to_string(x) + "," + std::to_string(y), single});
    }
  }
  patterns.push_back({"asymmetric", testing::AsymmetricPicture()});
  return patterns;
}

class RunToPngTest : public ::testing::Test {
 protected:
  // Converts the picture's bitmap with Morvane's command line and returns
  // the path of the .scr it wrote.
  std::string ScreenOf(const Picture& picture, const std::string& name,
                       bool attributes) {
    const std::string bitmap =
        dir_.Write(name + ".bmp", AsText(testing::MakeBitmap(picture)));
    std::vector<std::string> args = {"--quiet"};
    if (attributes) args.push_back("--attributes");
    args.push_back(bitmap);
    std::ostringstream out, err;
    EXPECT_EQ(RunCommandLine(ParseArguments(args), out, err), 0) << err.str();
    return dir_.Join(name + ".scr");
  }

  TempDir dir_;
};

TEST_F(RunToPngTest, WritesTheWholeNameWithPngAppendedAndSaysWhatItWrote) {
  const Picture picture = testing::AsymmetricPicture();
  const std::string plain = ScreenOf(picture, "LOGO", false);
  dir_.MakeDir("sub");
  const std::string full =
      dir_.Write("sub/logo.scr", ReadFile(ScreenOf(picture, "full", true)));
  const Result result = ToPng({plain, full});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, ConvertedLines(plain) + ConvertedLines(full));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(PngDifference(dir_.Join("LOGO.scr.png"), picture, kBlack, kWhite),
            "");
  EXPECT_EQ(
      PngDifference(dir_.Join("sub/logo.scr.png"), picture, kBlack, kWhite),
      "");
  // The artwork beside the screen is never replaced.
  EXPECT_EQ(dir_.Names("sub"),
            (std::vector<std::string>{"logo.scr", "logo.scr.png"}));

  const Result quiet = ToPng({plain}, true);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
}

TEST_F(RunToPngTest, BitmapToScreenToPictureGivesTheSourcePixelsBack) {
  for (const bool attributes : {false, true}) {
    for (const Pattern& pattern : Patterns()) {
      SCOPED_TRACE(pattern.name + (attributes ? ", 6912 bytes" : ""));
      const std::string screen = ScreenOf(pattern.picture, "p", attributes);
      ASSERT_EQ(ToPng({screen}, true).status, 0);
      EXPECT_EQ(PngDifference(screen + ".png", pattern.picture, kBlack, kWhite),
                "");
    }
  }
}

TEST_F(RunToPngTest, ThePlus3DiskHeaderIsSkipped) {
  const Picture picture = testing::AsymmetricPicture();
  std::string file = "PLUS3DOS\x1A";
  file.resize(128, '\x01');
  std::string screen = AsText(testing::ScreenOfPicture(picture));
  screen.resize(6912, '\x0A');  // red ink on blue paper
  const std::string path = dir_.Write("disk.scr", file + screen);
  EXPECT_EQ(ToPng({path}, true).status, 0);
  EXPECT_EQ(PngDifference(path + ".png", picture, 0xC00000, 0x0000C0), "");
}

TEST_F(RunToPngTest, EachBadFileGetsItsLineAndTheOthersAreConverted) {
  const std::string good = ScreenOf(testing::AsymmetricPicture(), "g", false);
  struct Case {
    std::string path;
    std::string message;
  };
  const std::string fifo = dir_.Join("fifo.scr");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const Case cases[] = {
      {dir_.Write("short.scr", std::string(6143, '\0')),
       std::string(convert::kNotAScreenFile)},
      {dir_.Write("long.scr", std::string(6913, '\0')),
       std::string(convert::kNotAScreenFile)},
      {dir_.Write("empty.scr", ""), std::string(convert::kNotAScreenFile)},
      {dir_.Write("nohead.scr", std::string(7040, '\0')),
       std::string(convert::kNotAScreenFile)},
      // A FIFO is refused without waiting for a writer.
      {fifo, std::string(convert::kNotAScreenFile)},
      {dir_.MakeDir("dir.scr"), "is a directory"},
      {dir_.Join("missing.scr"), "File not found"},
  };
  std::vector<std::string> files = {good};
  std::string expected_err;
  for (const Case& c : cases) {
    files.push_back(c.path);
    expected_err += "morvane: " + c.path + ": " + c.message + "\n";
  }
  files.push_back(good);
  const Result result = ToPng(files, true);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, expected_err);
  EXPECT_EQ(PngDifference(good + ".png", testing::AsymmetricPicture(), kBlack,
                          kWhite),
            "");
  // Nothing beside the bad files, and no temporary file left.
  EXPECT_EQ(dir_.Names(),
            (std::vector<std::string>{"dir.scr", "empty.scr", "fifo.scr",
                                      "g.bmp", "g.scr", "g.scr.png", "long.scr",
                                      "nohead.scr", "short.scr"}));
}

// Fault: a device or a socket was opened, and its ENXIO printed as
// "Unknown Run-Time error : 006". Like a FIFO it is no screen file, and is
// not opened.
TEST_F(RunToPngTest, WhatIsNoRegularFileIsNoScreenFile) {
  const std::string good = ScreenOf(testing::AsymmetricPicture(), "g", false);
  for (const testing::SpecialFileCase& special : testing::AllSpecialFiles()) {
    SCOPED_TRACE(special.what);
    const std::string path = dir_.Join("x.scr");
    ASSERT_TRUE(testing::MakeSpecialFile(special.kind, path));
    const Result result = ToPng({path, good}, true);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "morvane: " + path + ": " +
                              std::string(convert::kNotAScreenFile) + "\n");
    EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"g.bmp", "g.scr",
                                                      "g.scr.png", "x.scr"}));
    ASSERT_EQ(unlink(path.c_str()), 0);
  }
}

// Fault: a source reached through a link to its own picture was converted
// over itself. It is refused, as the screen conversion refuses it.
TEST_F(RunToPngTest, AScreenThatIsItsOwnPictureIsRefused) {
  const std::string screen =
      ReadFile(ScreenOf(testing::AsymmetricPicture(), "s", false));
  const std::string target = dir_.Write("self.png", screen);
  const std::string self = dir_.Join("self");
  ASSERT_EQ(symlink("self.png", self.c_str()), 0);
  const Result result = ToPng({self});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "File : " + self + "\n");
  EXPECT_EQ(result.err, "morvane: " + self +
                            ": refused: its picture would be the file "
                            "itself\n");
  EXPECT_EQ(ReadFile(target), screen);
}

TEST_F(RunToPngTest, APictureThatCannotBeWrittenKeepsWhatWasThere) {
  const std::string screen = ScreenOf(testing::AsymmetricPicture(), "d", false);
  dir_.MakeDir("d.scr.png");
  dir_.Write("d.scr.png/keep", "kept");
  const Result result = ToPng({screen});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "File : " + screen + "\n");
  EXPECT_EQ(result.err,
            "morvane: " + dir_.Join("d.scr.png") + ": Access denied\n");
  EXPECT_EQ(ReadFile(dir_.Join("d.scr.png/keep")), "kept");
  EXPECT_EQ(dir_.Names(),
            (std::vector<std::string>{"d.bmp", "d.scr", "d.scr.png"}));
}

// Runs RunToPng in a child after `set_up`; the child's standard error lines
// come back in `err`.
int ToPngInChild(const std::vector<std::string>& files,
                 const std::function<bool()>& set_up, std::string& err) {
  TempDir capture;
  const std::string err_path = capture.Join("err");
  const int status = testing::RunInChild([&] {
    // Opened before the set-up, which may take the right to create it.
    std::ofstream err_file(err_path);
    if (!set_up()) return 121;
    std::ostringstream out, err_text;
    const int result = RunToPng(files, out, err_text, true);
    err_file << err_text.str();
    return result;
  });
  err = ReadFile(err_path);
  return status;
}

TEST_F(RunToPngTest, AReadOnlyOldPictureIsAccessDeniedAndUntouched) {
  const std::string screen = ScreenOf(testing::AsymmetricPicture(), "r", false);
  const std::string png = dir_.Write("r.scr.png", "old picture", 0444);
  dir_.GiveTo(testing::kNobodyUid, testing::kNobodyGid);
  std::string err;
  // Root ignores permission bits, so this runs as an unprivileged user.
  EXPECT_EQ(ToPngInChild(
                {screen},
                [] {
                  return testing::BecomeUser(testing::kNobodyUid,
                                             testing::kNobodyGid);
                },
                err),
            1);
  EXPECT_EQ(err, "morvane: " + png + ": Access denied\n");
  EXPECT_EQ(ReadFile(png), "old picture");
  EXPECT_EQ(dir_.Names(),
            (std::vector<std::string>{"r.bmp", "r.scr", "r.scr.png"}));
}

TEST_F(RunToPngTest, AFullDiskKeepsTheOldPictureAndLeavesNoTemporaryFile) {
  const std::string screen = ScreenOf(testing::AsymmetricPicture(), "f", false);
  const std::string png = dir_.Write("f.scr.png", "old picture");
  std::string err;
  EXPECT_EQ(ToPngInChild(
                {screen},
                [] {
                  std::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{64, 64};
                  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
                },
                err),
            1);
  EXPECT_EQ(err, "morvane: " + png + ": Disk Full\n");
  EXPECT_EQ(ReadFile(png), "old picture");
  EXPECT_EQ(dir_.Names(),
            (std::vector<std::string>{"f.bmp", "f.scr", "f.scr.png"}));
}

// The program loads libpng only to make a picture. Without it (hidden here
// under /dev/null in a mount namespace of the program's own), each picture
// is refused with the loader's reason and nothing is written.
TEST_F(RunToPngTest, WithoutLibpngEachPictureIsRefusedWithTheReason) {
  Dl_info loaded{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&png_image_free), &loaded), 0);
  char library[PATH_MAX];
  ASSERT_NE(realpath(loaded.dli_fname, library), nullptr);
  const std::string screen = ScreenOf(testing::AsymmetricPicture(), "n", false);
  const testing::ProgramRun run =
      testing::RunMorvane({"--to-png", screen, screen}, [&library] {
        return unshare(CLONE_NEWNS) == 0 &&
               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ==
                   0 &&
               mount("/dev/null", library, nullptr, MS_BIND, nullptr) == 0;
      });
  if (run.status == 121) {
    GTEST_SKIP() << "cannot hide libpng in a mount namespace (needs root)";
  }
  EXPECT_EQ(run.status, 1);
  const std::string refusal =
      "morvane: " + screen + ": cannot make its picture: ";
  EXPECT_EQ(run.err.find(refusal), 0u) << run.err;
  EXPECT_NE(run.err.find("libpng", refusal.size()), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(refusal, 1), std::string::npos)
      << "the second file is refused as well: " << run.err;
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"n.bmp", "n.scr"}));
}

// The bytes of `text`, for the compressor.
std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A screen compressed with ZX0 is drawn as its screen file is: the
// pictures of NAME.scr and NAME.scr.zx0 are the same bytes, for both forms
// of the screen, in both versions (the classic one read with
// --zx0=classic), and whatever the case of the extension.
TEST_F(RunToPngTest, ACompressedScreenGivesThePictureOfItsScreen) {
  for (const bool attributes : {false, true}) {
    for (const spectrum::Zx0Version version :
         {spectrum::Zx0Version::kV2, spectrum::Zx0Version::kClassic}) {
      const bool classic = version == spectrum::Zx0Version::kClassic;
      SCOPED_TRACE(std::string(attributes ? "6912" : "6144") +
                   (classic ? ", classic" : ", version 2"));
      TempDir dir;
      std::string screen =
          AsText(testing::ScreenOfPicture(testing::AsymmetricPicture()));
      if (attributes) {
        for (int cell = 0; cell < 768; ++cell) {
          screen += static_cast<char>(cell * 7 % 256);
        }
      }
      const std::string scr = dir.Write("LOGO.scr", screen);
      const std::string zx0 =
          dir.Write("LOGO.scr.zx0",
                    AsText(spectrum::CompressZx0(Bytes(screen), version)));
      const std::string upper = dir.Write("UP.SCR.ZX0", ReadFile(zx0));
      std::vector<std::string> args = {"--to-png"};
      if (classic) args.push_back("--zx0=classic");
      args.insert(args.end(), {scr, zx0, upper});
      std::ostringstream out, err;
      EXPECT_EQ(RunCommandLine(ParseArguments(args), out, err), 0) << err.str();
      EXPECT_EQ(out.str(), ConvertedLines(scr) + ConvertedLines(zx0) +
                               ConvertedLines(upper));
      const std::string picture = ReadFile(scr + ".png");
      EXPECT_TRUE(ReadFile(zx0 + ".png") == picture);
      EXPECT_TRUE(ReadFile(upper + ".png") == picture);
    }
  }
  // The .zx0 that --zx0 writes, end to end.
  const std::string bitmap = dir_.Write(
      "e.bmp", AsText(testing::MakeBitmap(testing::AsymmetricPicture())));
  std::ostringstream out, err;
  const std::vector<std::string> args = {"--quiet", "--attributes=0x47",
                                         "--zx0", bitmap};
  ASSERT_EQ(RunCommandLine(ParseArguments(args), out, err), 0) << err.str();
  ASSERT_EQ(ToPng({dir_.Join("e.scr"), dir_.Join("e.scr.zx0")}, true).status,
            0);
  EXPECT_TRUE(ReadFile(dir_.Join("e.scr.zx0.png")) ==
              ReadFile(dir_.Join("e.scr.png")));
}

// Streams made by another compressor, the format's reference, in both
// versions, against their screens.
TEST_F(RunToPngTest, TheReferenceStreamsGiveThePicturesOfTheirScreens) {
  const std::string samples =
      std::string(MORVANE_SOURCE_DIR) + "/tests/fixtures/zx0/";
  for (const std::string name : {"disc", "text6144", "checker", "noise"}) {
    for (const bool classic : {false, true}) {
      SCOPED_TRACE(name + (classic ? ", classic" : ""));
      TempDir dir;
      const std::string scr =
          dir.Write(name + ".scr", ReadFile(samples + name + ".scr"));
      const std::string zx0 =
          dir.Write(name + ".scr.zx0",
                    ReadFile(samples + name +
                             (classic ? ".scr.classic.zx0" : ".scr.zx0")));
      std::ostringstream out, err;
      std::vector<std::string> args = {"--to-png", "--quiet", scr, zx0};
      if (classic) args.insert(args.begin() + 1, "--zx0=classic");
      EXPECT_EQ(RunCommandLine(ParseArguments(args), out, err), 0) << err.str();
      EXPECT_TRUE(ReadFile(zx0 + ".png") == ReadFile(scr + ".png"));
    }
  }
}

// A stream that is no screen's: a clear reason, status 1, nothing written,
// and the next file goes on; a stream that would make more than a screen
// is stopped at 6912 bytes.
TEST_F(RunToPngTest, EachBadStreamGetsItsReasonAndNothingIsWritten) {
  const std::string screen =
      AsText(testing::ScreenOfPicture(testing::AsymmetricPicture()));
  const std::string stream =
      AsText(spectrum::CompressZx0(Bytes(screen), spectrum::Zx0Version::kV2));
  const std::string v2 = " (read as ZX0 version 2)";
  const std::string fifo = dir_.Join("fifo.zx0");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // A literal of one byte, then a copy of two bytes from 5 back: the bit
  // byte 0xF5 holds N = 1, the flag of a new offset, H = 1, then the next
  // flag and the start of the end marker; 0xF7 is the offset's low part
  // (o = 128 - 0xF7 / 2 = 5) with the length's bit; 0x55 0x58 end it.
  const std::string before_start = "\xF5\x41\xF7\x55\x58";
  struct Case {
    std::string name;
    std::string bytes;
    std::string reason;
  };
  const Case kCases[] = {
      {"cut.zx0", stream.substr(0, stream.size() - 1),
       "truncated: the stream ends before its end marker" + v2},
      {"long.zx0", stream + '\0', "too long: bytes follow the end marker" + v2},
      {"padded.zx0", stream + std::string(20000, '\0'),
       "too long: bytes follow the end marker" + v2},
      {"back.zx0", before_start,
       "a copy reaches back before the start of the output" + v2},
      {"big.zx0",
       AsText(spectrum::CompressZx0(Bytes(std::string(10000, 'a')),
                                    spectrum::Zx0Version::kV2)),
       "it expands beyond 6912 bytes" + v2},
      {"small.zx0",
       AsText(spectrum::CompressZx0(Bytes(std::string(100, 'a')),
                                    spectrum::Zx0Version::kV2)),
       "not a compressed screen: it holds 100 bytes, not 6144 or 6912" + v2},
      {"7040.zx0",
       AsText(spectrum::CompressZx0(Bytes(std::string(7040, '\0')),
                                    spectrum::Zx0Version::kV2)),
       "it expands beyond 6912 bytes" + v2},
      {"empty.zx0", "", "not a compressed screen: no bytes to decompress"},
  };
  const std::string good = dir_.Write("good.scr", screen);
  std::vector<std::string> files;
  std::string expected_err;
  for (const Case& c : kCases) {
    files.push_back(dir_.Write(c.name, c.bytes));
    expected_err += "morvane: " + files.back() + ": " + c.reason + "\n";
  }
  files.push_back(fifo);
  expected_err += "morvane: " + fifo +
                  ": not a compressed screen: no bytes to decompress\n";
  files.push_back(good);
  const Result result = ToPng(files);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, expected_err);
  EXPECT_EQ(dir_.Names().size(), std::size(kCases) + 3) << "only good.scr.png";
  EXPECT_TRUE(std::filesystem::exists(good + ".png"));

  // Read as version 1, the reason says so.
  const std::string classic = AsText(
      spectrum::CompressZx0(Bytes(screen), spectrum::Zx0Version::kClassic));
  const std::string cut =
      dir_.Write("cut classic.zx0", classic.substr(0, classic.size() - 1));
  std::ostringstream out, err;
  EXPECT_EQ(RunToPng(std::vector<std::string>{cut}, out, err, true,
                     spectrum::Zx0Version::kClassic),
            1);
  EXPECT_EQ(err.str(), "morvane: " + cut +
                           ": truncated: the stream ends before its end "
                           "marker (read as classic ZX0, version 1)\n");
}

// ImageMagick's screen reader, as a user would check a screen with it.
class ImageMagickTest : public RunToPngTest {
 protected:
  void SetUp() override {
    if (testing::ImageMagickConvert().empty()) {
      GTEST_SKIP() << "ImageMagick is not installed (Debian package "
                      "imagemagick; "
                      "scripts/deps test installs it)";
    }
  }

  // ImageMagick's picture of a .scr, written as PNG; "" when it failed.
  std::string ConvertWithImageMagick(const std::string& screen) {
    const std::string png = screen + ".magick.png";
    const testing::ToolRun run =
        testing::RunTool(testing::ImageMagickConvert() + " " +
                         testing::Quoted(screen) + " " + testing::Quoted(png));
    EXPECT_EQ(run.status, 0) << run.output;
    return run.status == 0 ? png : "";
  }
};

TEST_F(ImageMagickTest, ReadsEveryAttributedScreenAsTheSourcePicture) {
  for (const Pattern& pattern : Patterns()) {
    SCOPED_TRACE(pattern.name);
    const std::string screen = ScreenOf(pattern.picture, "m", true);
    const std::string png = ConvertWithImageMagick(screen);
    ASSERT_NE(png, "");
    EXPECT_EQ(PngDifference(png, pattern.picture, kBlack, kWhite), "");
  }
}

TEST_F(ImageMagickTest, ShowsEveryAttributeAsOurPictureDoes) {
  // Each of the 256 attribute values in three cells, on a pattern that
  // shows ink and paper in each.
  std::string screen(6912, '\0');
  for (std::size_t i = 0; i < 6144; ++i) {
    screen[i] = static_cast<char>(i * 37 % 251);
  }
  for (std::size_t cell = 0; cell < 768; ++cell) {
    screen[6144 + cell] = static_cast<char>(cell);
  }
  const std::string path = dir_.Write("all.scr", screen);
  ASSERT_EQ(ToPng({path}, true).status, 0);
  const std::string magick = ConvertWithImageMagick(path);
  ASSERT_NE(magick, "");
  std::string error;
  const std::optional<RgbPixels> ours = testing::ReadPng(path + ".png", error);
  ASSERT_TRUE(ours) << error;
  const std::optional<RgbPixels> theirs = testing::ReadPng(magick, error);
  ASSERT_TRUE(theirs) << error;
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      ASSERT_EQ(ours->At(x, y), theirs->At(x, y)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace morvane::app
