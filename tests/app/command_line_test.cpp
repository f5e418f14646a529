#include "app/command_line.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/in_process_run.hpp"
#include "run_morvane.hpp"
#include "spectrum/tape_image.hpp"
#include "support/child_process.hpp"
#include "support/special_files.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bitmaps.hpp"

namespace morvane::app {
namespace {

using options::UsageText;

using testing::Lines;
using testing::Result;
using testing::RunInProcess;

using spectrum::BuildTapeImage;
using testing::AsText;
using testing::AsymmetricPicture;
using testing::BitmapOptions;
using testing::MakeBitmap;
using testing::ReadFile;
using testing::RunMorvane;
using testing::ScreenOfPicture;
using testing::TempDir;

std::string Bitmap(const BitmapOptions& options = {}) {
  return AsText(MakeBitmap(AsymmetricPicture(), options));
}

std::string ExpectedScreen() {
  return AsText(ScreenOfPicture(AsymmetricPicture()));
}

std::string ConvertedLines(const std::string& file, const std::string& scr) {
  return Lines({"File : " + file, "Converting", "Saving : " + scr,
                "Succesfully completed."});
}

class CommandLineTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(CommandLineTest, ConvertsEachFileBesideItWithItsProgressLines) {
  const std::string a = dir_.Write("A.BMP", Bitmap());
  dir_.MakeDir("sub");
  const std::string b = dir_.Write("sub/b.bmp", Bitmap({.height = -192}));
  const Result result = RunInProcess({a, b});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, ConvertedLines(a, dir_.Join("A.scr")) +
                            ConvertedLines(b, dir_.Join("sub/b.scr")));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(dir_.Join("A.scr")), ExpectedScreen());
  EXPECT_EQ(ReadFile(dir_.Join("sub/b.scr")), ExpectedScreen());
}

TEST_F(CommandLineTest, TheFileLineShowsThePathAsGiven) {
  dir_.Write("logo.bmp", Bitmap());
  testing::CurrentDirectory here(dir_.path());
  const Result result = RunInProcess({"./logo.bmp", "logo.bmp"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, ConvertedLines("./logo.bmp", "./logo.scr") +
                            ConvertedLines("logo.bmp", "logo.scr"));
}

TEST_F(CommandLineTest, AttributesMakeThePlainScreenOf6912Bytes) {
  const std::string path = dir_.Write("p.bmp", Bitmap());
  const Result result = RunInProcess({"--attributes", path});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadFile(dir_.Join("p.scr")),
            ExpectedScreen() + std::string(768, '\x38'));
}

TEST_F(CommandLineTest, QuietPrintsOnlyProblems) {
  const std::string good = dir_.Write("good.bmp", Bitmap());
  const std::string bad = dir_.Write("bad.bmp", std::string(100, 'x'));
  const std::string missing = dir_.Join("missing.bmp");
  const Result result = RunInProcess({"--quiet", good, bad, missing});
  EXPECT_EQ(result.status, 1);
  // A rejected file is named, or its lines could not be told apart.
  EXPECT_EQ(result.out,
            Lines({"File : " + bad,
                   "The source file is not 256x192 monochrome.", "0"}));
  EXPECT_EQ(result.err, "morvane: " + missing + ": File not found\n");
  EXPECT_EQ(ReadFile(dir_.Join("good.scr")), ExpectedScreen());
}

TEST_F(CommandLineTest, RejectedFilesPrintTheirCountAndTheRunGoesOn) {
  struct Case {
    std::string what;
    std::string bytes;
    std::string count;
  };
  const std::vector<Case> kCases = {
      {"6205 bytes", std::string(6205, '\0'), "0"},
      {"empty", "", "0"},
      {"12412 bytes", std::string(12412, '\0'), "2"},
      {"62060 bytes", std::string(62060, '\0'), "10"},
      {"512 x 96", Bitmap({.width = 512, .height = 96}), "1"},
      {"4-bit", Bitmap({.bits_per_pixel = 4}), "1"},
      {"compressed", Bitmap({.compression = 1}), "1"},
      {"pixel offset past the end", Bitmap({.pixel_offset_field = 100}), "1"},
  };
  for (const Case& c : kCases) {
    TempDir dir;
    const std::string bad = dir.Write("bad.bmp", c.bytes);
    dir.Write("bad.scr", "old");
    const std::string good = dir.Write("good.bmp", Bitmap());
    const Result result = RunInProcess({bad, good});
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(result.out,
              Lines({"File : " + bad,
                     "The source file is not 256x192 monochrome.", c.count}) +
                  ConvertedLines(good, dir.Join("good.scr")))
        << c.what;
    EXPECT_EQ(ReadFile(dir.Join("bad.scr")), "old") << c.what;
    EXPECT_EQ(ReadFile(dir.Join("good.scr")), ExpectedScreen()) << c.what;
  }
}

TEST_F(CommandLineTest, RawSourcesConvert) {
  const std::string zeros = dir_.Write("zeros.bmp", std::string(6206, '\0'));
  const Result result = RunInProcess({zeros});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadFile(dir_.Join("zeros.scr")), std::string(6144, '\xFF'));
}

TEST_F(CommandLineTest, UnreadableFilesGetOneErrorLineEach) {
  const std::string missing = dir_.Join("missing.bmp");
  const std::string in_missing_dir = dir_.Join("nodir/x.bmp");
  const std::string directory = dir_.MakeDir("folder.bmp");
  const std::string good = dir_.Write("good.bmp", Bitmap());
  const Result result =
      RunInProcess({missing, in_missing_dir, directory, good});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "morvane: " + missing + ": File not found\n" +
                            "morvane: " + in_missing_dir +
                            ": File not found\n" + "morvane: " + directory +
                            ": is a directory\n");
  EXPECT_EQ(result.out, Lines({"File : " + missing, "File : " + in_missing_dir,
                               "File : " + directory}) +
                            ConvertedLines(good, dir_.Join("good.scr")));
  EXPECT_EQ(dir_.Names(),
            (std::vector<std::string>{"folder.bmp", "good.bmp", "good.scr"}));
}

// Fault: a device or a socket was opened and its ENXIO printed as the
// program's own "Unknown Run-Time error : 006". Such a file is rejected
// unopened like a FIFO, by its record count, and the others go on.
TEST_F(CommandLineTest, WhatIsNoRegularFileIsRejectedUnopened) {
  for (const testing::SpecialFileCase& special : testing::AllSpecialFiles()) {
    SCOPED_TRACE(special.what);
    TempDir dir;
    const std::string path = dir.Join("x.bmp");
    ASSERT_TRUE(testing::MakeSpecialFile(special.kind, path));
    const std::string good = dir.Write("z.bmp", Bitmap());
    const Result result = RunInProcess({"--tap", path, good});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(
        result.out,
        Lines({"File : " + path, "The source file is not 256x192 monochrome.",
               "0", "File : " + good, "Converting",
               "Saving : " + dir.Join("z.scr"), "Saving : " + dir.Join("z.tap"),
               "Succesfully completed."}));
    EXPECT_EQ(ReadFile(dir.Join("z.scr")), ExpectedScreen());
    EXPECT_FALSE(std::filesystem::exists(dir.Join("x.scr")));
  }
}

TEST_F(CommandLineTest, AFileWhoseOutputIsItselfIsRefused) {
  const std::string scr = dir_.Write("x.scr", Bitmap());
  // A link named like a bitmap that leads to its own screen file.
  ASSERT_EQ(symlink("y.scr", dir_.Join("y.bmp").c_str()), 0);
  dir_.Write("y.scr", Bitmap());
  // A hard link: the same file under both names.
  dir_.Write("z.scr", Bitmap());
  ASSERT_EQ(link(dir_.Join("z.scr").c_str(), dir_.Join("z.bmp").c_str()), 0);
  for (const std::string& path :
       {scr, dir_.Join("y.bmp"), dir_.Join("z.bmp")}) {
    const Result result = RunInProcess({path});
    EXPECT_EQ(result.status, 1) << path;
    EXPECT_EQ(result.out, "File : " + path + "\n") << path;
    EXPECT_EQ(result.err, "morvane: " + path +
                              ": refused: its screen file would be the file "
                              "itself\n")
        << path;
  }
  EXPECT_EQ(ReadFile(scr), Bitmap());
  EXPECT_EQ(ReadFile(dir_.Join("y.scr")), Bitmap());
  EXPECT_EQ(ReadFile(dir_.Join("z.scr")), Bitmap());
}

TEST_F(CommandLineTest, AnyNameConverts) {
  struct Case {
    std::string source;
    std::string screen;
  };
  std::string long_dir;
  for (int i = 0; i < 5; ++i) {
    long_dir += (i ? "/" : "") + std::string(80, static_cast<char>('k' + i));
    dir_.MakeDir(long_dir);
  }
  const std::vector<Case> kCases = {
      {"my picture.bmp", "my picture.scr"},
      {"obrázek žluťoučký.BMP", "obrázek žluťoučký.scr"},
      {"-logo.bmp", "-logo.scr"},
      {"--quiet", "--quiet.scr"},
      {"-", "-.scr"},
      {"no extension", "no extension.scr"},
      {"two.dots.bmp", "two.dots.scr"},
      {long_dir + "/" + std::string(240, 'L') + ".bmp",
       long_dir + "/" + std::string(240, 'L') + ".scr"},
  };
  testing::CurrentDirectory here(dir_.path());
  for (const Case& c : kCases) {
    dir_.Write(c.source, Bitmap());
    const Result result = RunInProcess({"--", c.source});
    EXPECT_EQ(result.status, 0) << c.source << result.err;
    EXPECT_EQ(result.out, ConvertedLines(c.source, c.screen)) << c.source;
    EXPECT_EQ(ReadFile(dir_.Join(c.screen)), ExpectedScreen()) << c.source;
  }
}

TEST_F(CommandLineTest, NamesArePrintedSoTheyCannotActOnATerminal) {
  const std::string name = "evil\x1B]0;title\x07\n.bmp";
  const std::string path = dir_.Write(name, Bitmap());
  const Result result = RunInProcess({path});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(result.out.find('\x07'), std::string::npos);
  // Four lines and no more: the line feed in the name is no line end.
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 4);
  EXPECT_EQ(ReadFile(dir_.Join("evil\x1B]0;title\x07\n.scr")),
            ExpectedScreen());
}

TEST_F(CommandLineTest, UsageErrors) {
  const std::string file = dir_.Write("f.bmp", Bitmap());
  const std::vector<std::vector<std::string>> kCases = {
      {"--frobnicate", file}, {"-q", file}, {"--quiet"},
      {"--attributes"},       {"--"},       {"--quiet", "--attributes", "--"},
  };
  for (const auto& args : kCases) {
    const Result result = RunInProcess(args);
    EXPECT_EQ(result.status, 2) << args.front();
    EXPECT_EQ(result.out, "") << args.front();
    EXPECT_NE(result.err.find("Try 'morvane --help'"), std::string::npos)
        << args.front();
  }
  EXPECT_EQ(RunInProcess({"--frobnicate", file}).err,
            "morvane: unknown option: --frobnicate\n"
            "Try 'morvane --help' for more information.\n");
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"f.bmp"});
}

TEST_F(CommandLineTest, HelpAndVersionComeFromTheBinary) {
  const testing::ProgramRun help = RunMorvane({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, UsageText());
  EXPECT_EQ(help.err, "");
  const testing::ProgramRun version = RunMorvane({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("morvane ")) << version.out;
  EXPECT_NE(version.out.find_first_of("0123456789"), std::string::npos);
  EXPECT_EQ(version.out.back(), '\n');
  const testing::ProgramRun usage = RunMorvane({"--bogus"});
  EXPECT_EQ(usage.status, 2);
}

TEST_F(CommandLineTest, ExitStatusesOfTheBinary) {
  const std::string good = dir_.Write("good.bmp", Bitmap());
  const std::string bad = dir_.Write("bad.bmp", "");
  EXPECT_EQ(RunMorvane({good}).status, 0);
  EXPECT_EQ(RunMorvane({good, bad}).status, 1);
  EXPECT_EQ(RunMorvane({dir_.Join("none.bmp"), good}).status, 1);
  EXPECT_EQ(RunMorvane({"--quiet"}).status, 2);
  const testing::ProgramRun quiet = RunMorvane({"--quiet", good});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
}

// --help and --version whose output never arrives, and a usage error whose
// own message cannot be written: a failed write of standard output is an
// error, told on standard error.
TEST_F(CommandLineTest, HelpAndVersionThatCannotBeWrittenFail) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // Standard output: "full" for /dev/full, "closed" for none.
    std::string out;
    int status;
  };
  const std::vector<Case> kCases = {
      {"--help to a full disk", {"--help"}, "full", 1},
      {"--help closed", {"--help"}, "closed", 1},
      {"--version to a full disk", {"--version"}, "full", 1},
      {"--version closed", {"--version"}, "closed", 1},
      {"--help after options", {"--tap", "--help"}, "full", 1},
  };
  for (const Case& c : kCases) {
    const testing::ProgramRun run = RunMorvane(c.args, [&] {
      if (c.out == "closed") return close(1) == 0;
      const int full = open("/dev/full", O_WRONLY);
      return full >= 0 && dup2(full, 1) == 1;
    });
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.err, "morvane: standard output: write error\n") << c.what;
  }
  // A usage error keeps its own status when its message is lost too.
  const testing::ProgramRun usage = RunMorvane({"--bogus"}, [] {
    const int full = open("/dev/full", O_WRONLY);
    return full >= 0 && dup2(full, 1) == 1 && dup2(full, 2) == 2;
  });
  EXPECT_EQ(usage.status, 2);
  const testing::ProgramRun bad_value = RunMorvane({"--attributes=256"}, [] {
    const int full = open("/dev/full", O_WRONLY);
    return full >= 0 && dup2(full, 2) == 2;
  });
  EXPECT_EQ(bad_value.status, 2);
}

// Bad values and options that make no sense together: one line naming the
// option and what it takes, status 2, nothing converted.
TEST_F(CommandLineTest, BadOptionValuesAndConflictsAreUsageErrors) {
  const std::string file = dir_.Write("f.bmp", Bitmap());
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string byte_takes =
      ": BYTE must be 0 to 255, in decimal or as 0x hex\n";
  const std::string name_takes =
      ": TEXT must be 1 to 10 printable ASCII characters\n";
  const std::string png_conflict =
      ": it takes screen FILEs and writes only their pictures\n";
  const std::vector<Case> kCases = {
      {{"--attributes=256", file}, "morvane: --attributes=256" + byte_takes},
      {{"--attributes=300", file}, "morvane: --attributes=300" + byte_takes},
      {{"--attributes=0x", file}, "morvane: --attributes=0x" + byte_takes},
      {{"--attributes=x", file}, "morvane: --attributes=x" + byte_takes},
      {{"--attributes=", file}, "morvane: --attributes=" + byte_takes},
      {{"--attributes=-1", file}, "morvane: --attributes=-1" + byte_takes},
      {{"--attributes=0x100", file},
       "morvane: --attributes=0x100" + byte_takes},
      {{"--attributes=0xg", file}, "morvane: --attributes=0xg" + byte_takes},
      {{"--attributes= 5", file}, "morvane: --attributes= 5" + byte_takes},
      {{"--attributes=99999999999999999999", file},
       "morvane: --attributes=99999999999999999999" + byte_takes},
      {{"--attributes=256"}, "morvane: --attributes=256" + byte_takes},
      {{"--tap-name=ABCDEFGHIJK", file},
       "morvane: --tap-name=ABCDEFGHIJK" + name_takes},
      {{"--tap-name=", file}, "morvane: --tap-name=" + name_takes},
      {{"--tap-name=a\tb", file}, "morvane: --tap-name=a\u25CBb" + name_takes},
      {{"--tap-name=caf\u00E9", file},
       "morvane: --tap-name=caf\u00E9" + name_takes},
      {{"--tap-name"}, "morvane: --tap-name needs TEXT" + name_takes},
      {{"--to-png", "--attributes", file},
       "morvane: --to-png cannot go with --attributes" + png_conflict},
      {{"--attributes=7", "--to-png", file},
       "morvane: --to-png cannot go with --attributes" + png_conflict},
      {{"--to-png", "--tap", file},
       "morvane: --to-png cannot go with --tap" + png_conflict},
      {{"--tap-name=X", "--to-png", file},
       "morvane: --to-png cannot go with --tap-name" + png_conflict},
      {{"--to-png"},
       "morvane: --to-png needs FILE...: the screen files to turn into "
       "pictures\n"},
  };
  for (const Case& c : kCases) {
    const Result result = RunInProcess(c.args);
    EXPECT_EQ(result.status, 2) << c.args.front();
    EXPECT_EQ(result.out, "") << c.args.front();
    EXPECT_EQ(result.err, c.err) << c.args.front();
  }
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"f.bmp"});
}

// BYTE in decimal or 0x hex, and the attribute bytes it gives.
TEST_F(CommandLineTest, AttributesTakeAByte) {
  const std::vector<std::pair<std::string, char>> kCases = {
      {"--attributes", '\x38'},        {"--attributes=0", '\x00'},
      {"--attributes=255", '\xFF'},    {"--attributes=007", '\x07'},
      {"--attributes=0x47", '\x47'},   {"--attributes=0XfF", '\xFF'},
      {"--attributes=0x0038", '\x38'}, {"--attributes=56", '\x38'},
  };
  const std::string path = dir_.Write("p.bmp", Bitmap());
  for (const auto& [option, byte] : kCases) {
    const Result result = RunInProcess({option, path});
    EXPECT_EQ(result.status, 0) << option << result.err;
    EXPECT_EQ(ReadFile(dir_.Join("p.scr")),
              ExpectedScreen() + std::string(768, byte))
        << option;
  }
}

std::vector<std::uint8_t> FullScreen(char attribute) {
  const std::string bytes = ExpectedScreen() + std::string(768, attribute);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::string Tape(std::string_view name, char attribute) {
  return AsText(BuildTapeImage(name, FullScreen(attribute)));
}

// Equal bytes, or where they first differ: a tape's bytes are no message.
::testing::AssertionResult SameBytes(const std::string& got,
                                     const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) {
    ++at;
  }
  return ::testing::AssertionFailure()
         << got.size() << " bytes, " << expected.size()
         << " expected; first difference at offset " << at;
}

// --tap writes NAME.tap beside the .scr, with the 6912-byte screen inside
// whatever the .scr's form, and says so after the .scr.
TEST_F(CommandLineTest, TapWritesATapeBesideTheScreenFile) {
  struct Case {
    std::vector<std::string> options;
    std::string screen;
    std::string tape;
  };
  const std::vector<Case> kCases = {
      {{"--tap"}, ExpectedScreen(), Tape("Logo pictu", '\x38')},
      {{"--tap", "--attributes"},
       AsText(FullScreen('\x38')),
       Tape("Logo pictu", '\x38')},
      {{"--attributes=0x07", "--tap"},
       AsText(FullScreen('\x07')),
       Tape("Logo pictu", '\x07')},
      {{"--tap-name=SCREEN 1"}, ExpectedScreen(), Tape("SCREEN 1", '\x38')},
      {{"--tap-name", "A"}, ExpectedScreen(), Tape("A", '\x38')},
      {{"--tap-name=ABCDEFGHIJ", "--attributes=0x0f"},
       AsText(FullScreen('\x0F')),
       Tape("ABCDEFGHIJ", '\x0F')},
  };
  for (const Case& c : kCases) {
    TempDir dir;
    const std::string source = dir.Write("Logo picture.BMP", Bitmap());
    std::vector<std::string> args = c.options;
    args.push_back(source);
    const Result result = RunInProcess(args);
    EXPECT_EQ(result.status, 0) << c.options.front() << result.err;
    EXPECT_EQ(result.out, Lines({"File : " + source, "Converting",
                                 "Saving : " + dir.Join("Logo picture.scr"),
                                 "Saving : " + dir.Join("Logo picture.tap"),
                                 "Succesfully completed."}))
        << c.options.front();
    EXPECT_TRUE(SameBytes(ReadFile(dir.Join("Logo picture.scr")), c.screen))
        << c.options.front();
    EXPECT_TRUE(SameBytes(ReadFile(dir.Join("Logo picture.tap")), c.tape))
        << c.options.front();
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{"Logo picture.BMP", "Logo picture.scr",
                                        "Logo picture.tap"}));
  }
  // A name without printable ASCII: "_" for each character.
  const std::string odd = dir_.Write("\u65E5\u672C.bmp", Bitmap());
  EXPECT_EQ(RunInProcess({"--quiet", "--tap", odd}).status, 0);
  EXPECT_TRUE(
      SameBytes(ReadFile(dir_.Join("\u65E5\u672C.tap")), Tape("__", '\x38')));
  // A rejected source gets no tape either.
  const std::string bad = dir_.Write("bad.bmp", "x");
  EXPECT_EQ(RunInProcess({"--tap", bad}).status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir_.Join("bad.tap")));
}

// A .tap that cannot be written is told like a .scr: its line, the other
// files go on, no temporary file, and the old files kept: every new file is
// created before the first is put in place.
TEST_F(CommandLineTest, ATapeThatCannotBeWrittenIsReportedLikeTheScreen) {
  const std::string source = dir_.Write("d.bmp", Bitmap());
  dir_.Write("d.scr", "old screen");
  dir_.MakeDir("d.tap");
  const std::string other = dir_.Write("e.bmp", Bitmap());
  const Result result = RunInProcess({"--tap", source, other});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "morvane: " + dir_.Join("d.tap") + ": Access denied\n");
  EXPECT_EQ(result.out, Lines({"File : " + source, "File : " + other,
                               "Converting", "Saving : " + dir_.Join("e.scr"),
                               "Saving : " + dir_.Join("e.tap"),
                               "Succesfully completed."}));
  EXPECT_EQ(ReadFile(dir_.Join("d.scr")), "old screen");
  EXPECT_TRUE(SameBytes(ReadFile(dir_.Join("e.tap")), Tape("e", '\x38')));
  EXPECT_EQ(dir_.Names(),
            (std::vector<std::string>{"d.bmp", "d.scr", "d.tap", "e.bmp",
                                      "e.scr", "e.tap"}));

  // A file-size limit that the .scr passes and the .tap does not.
  TempDir limited;
  const std::string big = limited.Write("big.bmp", Bitmap());
  limited.Write("big.tap", "old tape");
  const testing::ProgramRun run = RunMorvane({"--tap", big}, [] {
    const rlimit limit{6500, 6500};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "morvane: " + limited.Join("big.tap") + ": Disk Full\n");
  EXPECT_EQ(run.out.find("Succesfully completed."), std::string::npos);
  EXPECT_EQ(ReadFile(limited.Join("big.tap")), "old tape");
  EXPECT_EQ(limited.Names(), (std::vector<std::string>{"big.bmp", "big.tap"}))
      << "the .scr is put in place only with the .tap";
}

// Names in `dir` that begin with ".": temporary files left behind.
std::vector<std::string> DotFiles(const TempDir& dir) {
  std::vector<std::string> names = dir.Names();
  std::erase_if(names, [](const std::string& name) { return name[0] != '.'; });
  return names;
}

// Fault: the .scr was flushed and renamed into place before the .tap was
// flushed, so a failed flush of the .tap, or a signal during it, left the
// new .scr beside the old .tap. Every new file of a source is now written,
// flushed and closed before the first rename, and an exit signal is looked
// at once, just before it.
TEST_F(CommandLineTest, AFailedOrInterruptedFlushKeepsBothOldFiles) {
  struct Case {
    const char* file;  // whose temporary file's flush goes wrong
    const char* fault;
    int status;
    const char* failing;  // the file the error line names
  };
  const Case kCases[] = {
      {"d.scr", "EIO", 1, "d.scr"},
      {"d.tap", "EIO", 1, "d.tap"},
      {"d.scr", "SIGTERM", 128 + SIGTERM, nullptr},
      {"d.tap", "SIGTERM", 128 + SIGTERM, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.fault);
    TempDir dir;
    const std::string source = dir.Write("d.bmp", Bitmap());
    dir.Write("d.scr", "old screen");
    dir.Write("d.tap", "old tape");
    const std::string other = dir.Write("e.bmp", Bitmap());
    const std::string faulty = "/." + std::string(c.file) + ".";
    const testing::ProgramRun run = RunMorvane({"--tap", source, other}, [&] {
      return testing::Preload(MORVANE_FAILING_FSYNC) &&
             setenv("MORVANE_FAULTY_FILE", faulty.c_str(), 1) == 0 &&
             setenv("MORVANE_FSYNC_FAULT", c.fault, 1) == 0;
    });
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(ReadFile(dir.Join("d.scr")), "old screen");
    EXPECT_EQ(ReadFile(dir.Join("d.tap")), "old tape");
    EXPECT_EQ(DotFiles(dir), std::vector<std::string>{});
    if (c.failing != nullptr) {
      EXPECT_EQ(run.err, "morvane: " + dir.Join(c.failing) +
                             ": Input/output error (system error 5)\n");
      // The next file goes on.
      EXPECT_EQ(ReadFile(dir.Join("e.scr")), ExpectedScreen());
      EXPECT_TRUE(SameBytes(ReadFile(dir.Join("e.tap")), Tape("e", '\x38')));
    } else {
      EXPECT_EQ(dir.Names(),
                (std::vector<std::string>{"d.bmp", "d.scr", "d.tap", "e.bmp"}));
    }
  }
}

// Fault: two sources of one run that give one output name (a.BMP and
// a.bmp both make a.scr) were both "Succesfully completed.", the second
// silently replacing the first's files. The second is refused, naming the
// first; the same file given twice is converted twice.
TEST_F(CommandLineTest, ASecondSourceOfTheSameOutputsIsRefused) {
  const std::string upper = dir_.Write("a.BMP", Bitmap());
  // Raw zero bytes: a screen of all ink, unlike the first's.
  const std::string lower = dir_.Write("a.bmp", std::string(6206, '\0'));
  const Result result = RunInProcess({"--tap", upper, lower});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, Lines({"File : " + upper, "Converting",
                               "Saving : " + dir_.Join("a.scr"),
                               "Saving : " + dir_.Join("a.tap"),
                               "Succesfully completed.", "File : " + lower}));
  EXPECT_EQ(result.err,
            "morvane: " + lower +
                ": refused: its screen file was already written from " + upper +
                "\n");
  EXPECT_EQ(ReadFile(dir_.Join("a.scr")), ExpectedScreen());
  EXPECT_TRUE(SameBytes(ReadFile(dir_.Join("a.tap")), Tape("a", '\x38')));

  testing::CurrentDirectory here(dir_.path());
  const Result twice = RunInProcess({"--quiet", "a.bmp", "./a.bmp"});
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_EQ(twice.err, "");
}

// --to-png hands its FILEs to the picture conversion, --quiet too.
TEST_F(CommandLineTest, ToPngTurnsScreenFilesIntoPictures) {
  const std::string scr = dir_.Write("LOGO.scr", ExpectedScreen());
  const std::string bad = dir_.Write("short.scr", "x");
  const Result result = RunInProcess({"--to-png", scr});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, Lines({"File : " + scr, "Saving : " + scr + ".png",
                               "Succesfully completed."}));
  EXPECT_EQ(ReadFile(dir_.Join("LOGO.scr.png")).substr(1, 3), "PNG");
  const Result quiet = RunInProcess({"--quiet", "--to-png", bad, scr});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.out, "");
  EXPECT_NE(quiet.err.find(bad), std::string::npos) << quiet.err;
}

// With --screens a FILE named NAME.scr, in any case, becomes its picture as
// with --to-png, and every other FILE a screen as before, in one run; a
// screen file of another size gets its line and the others go on. Without
// the option a .scr is a source like any other.
TEST_F(CommandLineTest, ScreensTurnsScreenFilesIntoPicturesBesideBitmaps) {
  const std::string bmp = dir_.Write("a.bmp", Bitmap());
  const std::string scr = dir_.Write("LOGO.SCR", ExpectedScreen());
  const std::string bad = dir_.Write("short.scr", "x");
  const Result result = RunInProcess({"--screens", bmp, scr, bad});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, ConvertedLines(bmp, dir_.Join("a.scr")) +
                            Lines({"File : " + scr, "Saving : " + scr + ".png",
                                   "Succesfully completed.", "File : " + bad}));
  EXPECT_EQ(result.err, "morvane: " + bad +
                            ": not a screen file (6144, 6912 or 7040 bytes)\n");
  EXPECT_EQ(ReadFile(dir_.Join("a.scr")), ExpectedScreen());
  // The very picture --to-png makes.
  TempDir other;
  const std::string copy = other.Write("LOGO.SCR", ExpectedScreen());
  ASSERT_EQ(RunInProcess({"--to-png", copy}).status, 0);
  EXPECT_EQ(ReadFile(dir_.Join("LOGO.SCR.png")),
            ReadFile(other.Join("LOGO.SCR.png")));

  const Result without = RunInProcess({scr});
  EXPECT_EQ(without.status, 1);
  EXPECT_NE(without.out.find("The source file is not 256x192 monochrome."),
            std::string::npos)
      << without.out;
  EXPECT_NE(UsageText().find("--screens"), std::string::npos);
}

// Fault: --mono --bright=on on a screen of 6144 bytes did nothing and said
// nothing, though the .tap got its BRIGHT. --bright with --mono now needs
// an attribute byte to set it in: the .scr's (--attributes) or the tape's
// (--tap, --tap-name); without one it is a usage error, with the list's
// start too.
TEST_F(CommandLineTest, MonoBrightNeedsAnAttributeByteToSet) {
  const std::string file = dir_.Write("f.bmp", Bitmap());
  const std::string needs =
      "morvane: --bright needs --attributes, --tap or --tap-name with --mono: "
      "a monochrome screen has BRIGHT only in an attribute byte\n";
  const std::vector<std::vector<std::string>> kRefused = {
      {"--mono", "--bright=on", file},
      {"--bright=off", "--mono", file},
      {"--mono", "--bright", "auto", file},
      {"--mono", "--bright=on"},
      {"--mono", "--zx0", "--include=c", "--bright=on", file},
  };
  for (const std::vector<std::string>& args : kRefused) {
    SCOPED_TRACE(args[1]);
    const Result result = RunInProcess(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, needs);
  }
  EXPECT_EQ(dir_.Names(), std::vector<std::string>{"f.bmp"});

  // The tape's screen has the attribute byte, and its BRIGHT.
  struct Case {
    std::vector<std::string> args;
    std::size_t scr_size;
    char attribute;  // of the .tap's screen
  };
  const std::vector<Case> kTaken = {
      {{"--mono", "--bright=on", "--tap"}, 6144, '\x78'},
      {{"--tap-name=T", "--bright=on", "--mono"}, 6144, '\x78'},
      {{"--mono", "--attributes=0x7F", "--bright=off", "--tap"}, 6912, '\x3F'},
      {{"--mono", "--attributes", "--bright=on"}, 6912, 0},
  };
  for (const Case& c : kTaken) {
    SCOPED_TRACE(c.args[1]);
    TempDir dir;
    std::vector<std::string> args = c.args;
    args.push_back(dir.Write("p.bmp", Bitmap()));
    const Result result = RunInProcess(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dir.Join("p.scr")).size(), c.scr_size);
    if (c.attribute == 0) continue;
    // The tape ends with the screen's attribute bytes and a checksum.
    const std::string tape = ReadFile(dir.Join("p.tap"));
    ASSERT_GT(tape.size(), 769u);
    EXPECT_EQ(tape.substr(tape.size() - 769, 768),
              std::string(768, c.attribute));
  }
}

// A source whose tape file would be itself is refused, as for the .scr.
TEST_F(CommandLineTest, AFileWhoseTapeIsItselfIsRefused) {
  const std::string tap = dir_.Write("x.tap", Bitmap());
  const Result result = RunInProcess({"--tap", tap});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "morvane: " + tap +
                            ": refused: its tape file would be the file "
                            "itself\n");
  EXPECT_EQ(ReadFile(tap), Bitmap());
  // Without --tap it is a source like any other.
  EXPECT_EQ(RunInProcess({"--quiet", tap}).status, 0);
}

// Root ignores permission bits, so these run as an unprivileged user.
bool BecomeNobody() {
  return testing::BecomeUser(testing::kNobodyUid, testing::kNobodyGid);
}

TEST_F(CommandLineTest, ReadOnlyScreenFileIsAccessDeniedAndUntouched) {
  const std::string source = dir_.Write("p.bmp", Bitmap(), 0444);
  const std::string screen = dir_.Write("p.scr", "old screen", 0444);
  const std::string unreadable = dir_.Write("secret.bmp", Bitmap(), 0000);
  const std::string other = dir_.Write("q.bmp", Bitmap(), 0444);
  dir_.GiveTo(testing::kNobodyUid, testing::kNobodyGid);
  const testing::ProgramRun run =
      RunMorvane({source, unreadable, other}, BecomeNobody);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "morvane: " + screen + ": Access denied\n" +
                         "morvane: " + unreadable + ": Access denied\n");
  EXPECT_EQ(ReadFile(screen), "old screen");
  EXPECT_EQ(ReadFile(dir_.Join("q.scr")), ExpectedScreen());
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"p.bmp", "p.scr", "q.bmp",
                                                    "q.scr", "secret.bmp"}));
}

// A read-only .tap is refused like a read-only .scr, before anything is put
// in place: the old .scr and .tap stay as they were.
TEST_F(CommandLineTest, ReadOnlyTapeFileIsAccessDeniedAndKeepsBoth) {
  const std::string source = dir_.Write("p.bmp", Bitmap());
  dir_.Write("p.scr", "old screen");
  const std::string tape = dir_.Write("p.tap", "old tape", 0444);
  dir_.GiveTo(testing::kNobodyUid, testing::kNobodyGid);
  const testing::ProgramRun run = RunMorvane({"--tap", source}, BecomeNobody);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "morvane: " + tape + ": Access denied\n");
  EXPECT_EQ(ReadFile(dir_.Join("p.scr")), "old screen");
  EXPECT_EQ(ReadFile(tape), "old tape");
  EXPECT_EQ(dir_.Names(),
            (std::vector<std::string>{"p.bmp", "p.scr", "p.tap"}));
}

TEST_F(CommandLineTest, ADirectoryWhereTheScreenFileWouldGo) {
  const std::string source = dir_.Write("d.bmp", Bitmap());
  dir_.MakeDir("d.scr");
  dir_.Write("d.scr/keep", "kept");
  const Result result = RunInProcess({source});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "morvane: " + dir_.Join("d.scr") + ": Access denied\n");
  EXPECT_EQ(ReadFile(dir_.Join("d.scr/keep")), "kept");
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"d.bmp", "d.scr"}));
}

TEST_F(CommandLineTest, AFileSizeLimitIsDiskFullAndKeepsTheOldScreen) {
  const std::string source = dir_.Write("big.bmp", Bitmap());
  const std::string screen = dir_.Write("big.scr", "old screen");
  const testing::ProgramRun run = RunMorvane({source}, [] {
    const rlimit limit{4096, 4096};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  });
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "morvane: " + screen + ": Disk Full\n");
  EXPECT_EQ(run.out.find("Succesfully completed."), std::string::npos);
  EXPECT_EQ(ReadFile(screen), "old screen");
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"big.bmp", "big.scr"}));
}

}  // namespace
}  // namespace morvane::app
