#include "app/command_line.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "run_morvane.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"
#include "test_bitmaps.hpp"

namespace morvane::app {
namespace {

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

struct Result {
  int status;
  std::string out;
  std::string err;
};

Result RunInProcess(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunCommandLine(args, out, err);
  return {status, out.str(), err.str()};
}

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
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
                            ": Access denied\n");
  EXPECT_EQ(result.out, Lines({"File : " + missing, "File : " + in_missing_dir,
                               "File : " + directory}) +
                            ConvertedLines(good, dir_.Join("good.scr")));
  EXPECT_EQ(dir_.Names(),
            (std::vector<std::string>{"folder.bmp", "good.bmp", "good.scr"}));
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
    EXPECT_EQ(result.out, "") << path;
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
