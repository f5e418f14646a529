// The files a build takes a screen in, from the command line: --zx0 writes
// NAME.scr.zx0 beside the .scr, --include the .scr (or the .scr.zx0) as an
// assembler or C include, all written together with the source's other
// files; the assemblers and compilers a build uses give the bytes back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/in_process_run.hpp"
#include "run_morvane.hpp"
#include "spectrum/include_file.hpp"
#include "spectrum/tape_image.hpp"
#include "spectrum/zx0.hpp"
#include "support/external_tools.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bitmaps.hpp"

namespace morvane::app {
namespace {

using testing::Lines;
using testing::Result;
using testing::RunInProcess;

using spectrum::Zx0Version;
using testing::AsText;
using testing::ReadFile;
using testing::TempDir;

std::string Bitmap() {
  return AsText(testing::MakeBitmap(testing::AsymmetricPicture()));
}

std::string ExpectedScreen() {
  return AsText(testing::ScreenOfPicture(testing::AsymmetricPicture()));
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The bytes a stream gives back, or the fault's words.
std::string Decompressed(const std::string& stream, Zx0Version version) {
  const spectrum::Zx0Decoded decoded =
      spectrum::DecompressZx0(Bytes(stream), 6912, version);
  if (!decoded.ok())
    return "fault: " + spectrum::Zx0FaultText(decoded.fault, 6912);
  return AsText(decoded.bytes);
}

// --zx0 writes NAME.scr.zx0 beside the .scr, the screen file as written
// (6144 or 6912 bytes) compressed in the version asked for, at the
// compressor's shortest, and says so with its size after the screen's line.
TEST(BuildFilesTest, Zx0WritesTheCompressedScreenBesideTheScreenFile) {
  struct Case {
    std::vector<std::string> options;
    Zx0Version version;
    std::string screen;
  };
  const std::string full = ExpectedScreen() + std::string(768, '\x38');
  const Case kCases[] = {
      {{"--zx0"}, Zx0Version::kV2, ExpectedScreen()},
      {{"--zx0=classic"}, Zx0Version::kClassic, ExpectedScreen()},
      {{"--attributes", "--zx0"}, Zx0Version::kV2, full},
      {{"--zx0=classic", "--attributes"}, Zx0Version::kClassic, full},
      // The last of several is in force, as for every option.
      {{"--zx0=classic", "--zx0"}, Zx0Version::kV2, ExpectedScreen()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options.front() + " " + c.options.back());
    TempDir dir;
    const std::string source = dir.Write("Logo picture.BMP", Bitmap());
    std::vector<std::string> args = c.options;
    args.push_back(source);
    const Result result = RunInProcess(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string zx0 = ReadFile(dir.Join("Logo picture.scr.zx0"));
    EXPECT_EQ(result.out,
              Lines({"File : " + source, "Converting",
                     "Saving : " + dir.Join("Logo picture.scr"),
                     "Saving : " + dir.Join("Logo picture.scr.zx0") + " (" +
                         std::to_string(zx0.size()) + " bytes)",
                     "Succesfully completed."}));
    EXPECT_EQ(ReadFile(dir.Join("Logo picture.scr")), c.screen);
    EXPECT_TRUE(Decompressed(zx0, c.version) == c.screen);
    EXPECT_EQ(zx0.size(),
              spectrum::CompressZx0(Bytes(c.screen), c.version).size());
    // A screen is far smaller compressed.
    EXPECT_LT(zx0.size(), c.screen.size() / 4);
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{"Logo picture.BMP", "Logo picture.scr",
                                        "Logo picture.scr.zx0"}));
  }
}

// Sizes are told with their digits grouped, as "Saving : NAME.scr.zx0
// (2,431 bytes)": a screen of noise hardly compresses.
TEST(BuildFilesTest, TheSizeOfALargeStreamIsGrouped) {
  TempDir dir;
  std::string noise(6206, '\0');
  std::uint32_t state = 12345;
  for (char& byte : noise) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  noise[0] = 'x';  // no "BM": taken as it is
  const std::string source = dir.Write("noise.bmp", noise);
  const Result result = RunInProcess({"--zx0", source});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::size_t size = ReadFile(dir.Join("noise.scr.zx0")).size();
  ASSERT_GE(size, 6144u);
  const std::string grouped = std::to_string(size / 1000) + "," +
                              std::to_string(size % 1000 + 1000).substr(1);
  EXPECT_NE(result.out.find("Saving : " + dir.Join("noise.scr.zx0") + " (" +
                            grouped + " bytes)\n"),
            std::string::npos)
      << result.out;
}

// With the tape, the build's files come right after the screen, the tape
// last; the include holds the compressed screen.
TEST(BuildFilesTest, EveryFileOfASourceInItsOrder) {
  TempDir dir;
  const std::string source = dir.Write("a.bmp", Bitmap());
  const Result result =
      RunInProcess({"--tap", "--include=asm", "--zx0", source});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string zx0 = ReadFile(dir.Join("a.scr.zx0"));
  EXPECT_EQ(
      result.out,
      Lines({"File : " + source, "Converting", "Saving : " + dir.Join("a.scr"),
             "Saving : " + dir.Join("a.scr.zx0") + " (" +
                 std::to_string(zx0.size()) + " bytes)",
             "Saving : " + dir.Join("a.scr.zx0.asm"),
             "Saving : " + dir.Join("a.tap"), "Succesfully completed."}));
  EXPECT_EQ(ReadFile(dir.Join("a.scr.zx0.asm")),
            spectrum::AssemblerInclude("a.scr.zx0", Bytes(zx0)));
  const std::string full = ExpectedScreen() + std::string(768, '\x38');
  EXPECT_TRUE(ReadFile(dir.Join("a.tap")) ==
              AsText(spectrum::BuildTapeImage("a", Bytes(full))));
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"a.bmp", "a.scr", "a.scr.zx0",
                                      "a.scr.zx0.asm", "a.tap"}));

  // --quiet stays quiet.
  const Result quiet = RunInProcess(
      {"--quiet", "--zx0=classic", "--include=c", "--tap", source});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  EXPECT_TRUE(Decompressed(ReadFile(dir.Join("a.scr.zx0")),
                           Zx0Version::kClassic) == ExpectedScreen());
  EXPECT_TRUE(std::filesystem::exists(dir.Join("a.scr.zx0.h")));
}

// The picture modes' screens get the build's files too, made from the
// 6912-byte colour screen; what they refuse they refuse in their own words.
TEST(BuildFilesTest, EveryScreenRuleGetsTheBuildFiles) {
  TempDir dir;
  const std::string source = dir.Write("p.bmp", Bitmap());
  const Result result =
      RunInProcess({"--colour", "--zx0", "--include=c", source});
  EXPECT_EQ(result.status, 0) << result.err;
  const std::string screen = ReadFile(dir.Join("p.scr"));
  EXPECT_EQ(screen.size(), 6912u);
  EXPECT_TRUE(Decompressed(ReadFile(dir.Join("p.scr.zx0")), Zx0Version::kV2) ==
              screen);
  EXPECT_EQ(
      ReadFile(dir.Join("p.scr.zx0.h")),
      spectrum::CInclude("p.scr.zx0", Bytes(ReadFile(dir.Join("p.scr.zx0")))));

  const std::string fifo = dir.Join("f.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const Result refused = RunInProcess({"--mono", "--zx0", fifo});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "morvane: " + fifo + ": a named pipe (FIFO), not a regular file\n");
  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{"f.png", "p.bmp", "p.scr", "p.scr.zx0",
                                      "p.scr.zx0.h"}));
}

// The names whose include files the tools read: plain, one that is no
// label (a digit first, spaces and brackets), one like a register, and
// one of UTF-8 letters.
const char* const kIncludeNames[] = {
    "LOGO", "1 title (final)", "hl",
    "obr\u00E1zek \u017Elu\u0165ou\u010Dk\u00FD"};

// The file a source's include holds the bytes of: NAME.scr, or
// NAME.scr.zx0 with --zx0.
std::string DataName(const std::string& name, bool zx0) {
  return name + (zx0 ? ".scr.zx0" : ".scr");
}

// Converts each of kIncludeNames with --include=`language` (and --zx0),
// checks the report names the include file as it is, and gives the
// directory.
void ConvertWithIncludes(const TempDir& dir, const std::string& language,
                         bool zx0) {
  for (const std::string name : kIncludeNames) {
    const std::string source = dir.Write(name + ".bmp", Bitmap());
    std::vector<std::string> args = {"--include=" + language, source};
    if (zx0) args.insert(args.begin(), "--zx0");
    const Result result = RunInProcess(args);
    EXPECT_EQ(result.status, 0) << name << result.err;
    const std::string include =
        DataName(name, zx0) + (language == "asm" ? ".asm" : ".h");
    EXPECT_NE(result.out.find("\nSaving : " + dir.Join(include) + "\n"),
              std::string::npos)
        << result.out;
  }
}

// The .asm assembled by pasmo and by z80asm: its DEFB lines give the file's
// bytes, its label their address and its EQU their length.
TEST(BuildFilesTest, TheAssemblerIncludeAssemblesToTheFilesBytes) {
  for (const std::string assembler : {"pasmo", "z80asm"}) {
    SCOPED_TRACE(assembler);
    if (!testing::ToolInstalled(assembler)) {
      ADD_FAILURE() << assembler
                    << " is not installed (scripts/deps test installs it)";
      continue;
    }
    for (const bool zx0 : {false, true}) {
      TempDir dir;
      ConvertWithIncludes(dir, "asm", zx0);
      for (const std::string name : kIncludeNames) {
        SCOPED_TRACE(name + (zx0 ? " with --zx0" : ""));
        const std::string data_name = DataName(name, zx0);
        const std::string label = spectrum::IncludeIdentifier(data_name);
        const std::string main = dir.Write(
            "main.asm", "\tINCLUDE \"" + dir.Join(data_name + ".asm") +
                            "\"\n\tDEFW " + label + "_len\n\tDEFW " + label +
                            "\n");
        const std::string out = dir.Join("main.bin");
        const testing::ToolRun run = testing::RunTool(
            assembler == "pasmo"
                ? "pasmo " + testing::Quoted(main) + " " + testing::Quoted(out)
                : "z80asm -o " + testing::Quoted(out) + " " +
                      testing::Quoted(main));
        ASSERT_EQ(run.status, 0) << run.output;
        std::string expected = ReadFile(dir.Join(data_name));
        const std::size_t length = expected.size();
        expected += static_cast<char>(length & 0xFF);
        expected += static_cast<char>(length >> 8);
        expected += std::string(2, '\0');  // the label, at address 0
        EXPECT_TRUE(ReadFile(out) == expected)
            << ReadFile(out).size() << " bytes, " << expected.size()
            << " expected";
      }
    }
  }
}

// The .h compiled as C and as C++ into a program that writes the array out:
// the file's bytes, with the length constant equal to the array's size.
TEST(BuildFilesTest, TheCIncludeCompilesToTheFilesBytes) {
  for (const std::string compiler : {"cc -std=c99 -x c", "c++ -std=c++17"}) {
    SCOPED_TRACE(compiler);
    const std::string program = compiler.substr(0, compiler.find(' '));
    if (!testing::ToolInstalled(program)) {
      ADD_FAILURE() << program << " is not installed";
      continue;
    }
    for (const bool zx0 : {false, true}) {
      TempDir dir;
      ConvertWithIncludes(dir, "c", zx0);
      // One program that includes every header and writes each array to a
      // file of its own.
      std::string code;
      std::string body;
      int index = 0;
      for (const std::string name : kIncludeNames) {
        const std::string data_name = DataName(name, zx0);
        const std::string identifier = spectrum::IncludeIdentifier(data_name);
        code += "#include \"" + dir.Join(data_name + ".h") + "\"\n";
        body += "  if (sizeof " + identifier + " != " + identifier +
                "_len) return 2;\n"
                "  if (!Write(argv[" +
                std::to_string(++index) + "], " + identifier + ", " +
                identifier + "_len)) return 3;\n";
      }
      code +=
          "#include <stdio.h>\n"
          "static int Write(const char* path, const unsigned char* bytes,\n"
          "                 unsigned long length) {\n"
          "  FILE* file = fopen(path, \"wb\");\n"
          "  if (file == NULL) return 0;\n"
          "  if (fwrite(bytes, 1, length, file) != length) return 0;\n"
          "  return fclose(file) == 0;\n"
          "}\n"
          "int main(int argc, char** argv) {\n"
          "  if (argc != " +
          std::to_string(index + 1) + ") return 1;\n" + body +
          "  return 0;\n"
          "}\n";
      const std::string main = dir.Write("main.c", code);
      const std::string binary = dir.Join("main");
      const testing::ToolRun build = testing::RunTool(
          compiler + " -Wall -Wextra -Wpedantic -Werror -o " +
          testing::Quoted(binary) + " " + testing::Quoted(main));
      ASSERT_EQ(build.status, 0) << build.output;
      std::string command = testing::Quoted(binary);
      for (int i = 1; i <= index; ++i) {
        command += " " + testing::Quoted(dir.Join(std::to_string(i) + ".out"));
      }
      const testing::ToolRun run = testing::RunTool(command);
      ASSERT_EQ(run.status, 0) << run.output;
      index = 0;
      for (const std::string name : kIncludeNames) {
        SCOPED_TRACE(name + (zx0 ? " with --zx0" : ""));
        EXPECT_TRUE(ReadFile(dir.Join(std::to_string(++index) + ".out")) ==
                    ReadFile(dir.Join(DataName(name, zx0))));
      }
    }
  }
}

// Names in `dir` that begin with ".": temporary files left behind.
std::vector<std::string> DotFiles(const TempDir& dir) {
  std::vector<std::string> names = dir.Names();
  std::erase_if(names, [](const std::string& name) { return name[0] != '.'; });
  return names;
}

// A build file that cannot be made is told like the screen's: its line,
// the source's old files all kept, and the next source goes on.
TEST(BuildFilesTest, ABuildFileThatCannotBeMadeKeepsEveryOldFile) {
  for (const std::string blocked : {"d.scr.zx0", "d.scr.zx0.h"}) {
    SCOPED_TRACE(blocked);
    TempDir dir;
    const std::string source = dir.Write("d.bmp", Bitmap());
    dir.Write("d.scr", "old screen");
    dir.Write("d.tap", "old tape");
    if (blocked != "d.scr.zx0") dir.Write("d.scr.zx0", "old stream");
    dir.MakeDir(blocked);
    const std::string other = dir.Write("e.bmp", Bitmap());
    const Result result =
        RunInProcess({"--zx0", "--include=c", "--tap", source, other});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "morvane: " + dir.Join(blocked) + ": Access denied\n");
    EXPECT_EQ(ReadFile(dir.Join("d.scr")), "old screen");
    EXPECT_EQ(ReadFile(dir.Join("d.tap")), "old tape");
    if (blocked != "d.scr.zx0") {
      EXPECT_EQ(ReadFile(dir.Join("d.scr.zx0")), "old stream");
    }
    EXPECT_TRUE(Decompressed(ReadFile(dir.Join("e.scr.zx0")),
                             Zx0Version::kV2) == ExpectedScreen());
    EXPECT_EQ(DotFiles(dir), std::vector<std::string>{});
  }
}

// A flush of a build file that fails or is interrupted leaves every old
// file of the source as it was, as for the tape: nothing is renamed before
// every new file is flushed.
TEST(BuildFilesTest, AFailedOrInterruptedFlushKeepsEveryOldFile) {
  struct Case {
    const char* file;  // whose temporary file's flush goes wrong
    const char* fault;
    int status;
  };
  const Case kCases[] = {
      {"d.scr.zx0", "EIO", 1},
      {"d.scr.zx0.asm", "EIO", 1},
      {"d.scr.zx0", "SIGTERM", 128 + SIGTERM},
      {"d.scr.zx0.asm", "SIGTERM", 128 + SIGTERM},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.fault);
    TempDir dir;
    const std::string source = dir.Write("d.bmp", Bitmap());
    const std::vector<std::string> old = {"d.scr", "d.scr.zx0", "d.scr.zx0.asm",
                                          "d.tap"};
    for (const std::string& name : old) dir.Write(name, "old " + name);
    const std::string other = dir.Write("e.bmp", Bitmap());
    const std::string faulty = "/." + std::string(c.file) + ".";
    const testing::ProgramRun run = testing::RunMorvane(
        {"--tap", "--zx0", "--include=asm", source, other}, [&] {
          return testing::Preload(MORVANE_FAILING_FSYNC) &&
                 setenv("MORVANE_FAULTY_FILE", faulty.c_str(), 1) == 0 &&
                 setenv("MORVANE_FSYNC_FAULT", c.fault, 1) == 0;
        });
    EXPECT_EQ(run.status, c.status) << run.err;
    for (const std::string& name : old) {
      EXPECT_EQ(ReadFile(dir.Join(name)), "old " + name);
    }
    EXPECT_EQ(DotFiles(dir), std::vector<std::string>{});
    if (c.status == 1) {
      EXPECT_EQ(run.err, "morvane: " + dir.Join(c.file) +
                             ": Input/output error (system error 5)\n");
      // The next source goes on.
      EXPECT_TRUE(Decompressed(ReadFile(dir.Join("e.scr.zx0")),
                               Zx0Version::kV2) == ExpectedScreen());
    } else {
      EXPECT_FALSE(std::filesystem::exists(dir.Join("e.scr")));
    }
  }
}

// A source that is its own build file, through a link, is refused before
// anything is read, as for the screen and the tape.
TEST(BuildFilesTest, ASourceThatIsItsOwnBuildFileIsRefused) {
  struct Case {
    const char* link;
    const char* target;
    std::vector<std::string> options;
    const char* what;
  };
  const Case kCases[] = {
      {"y.bmp", "y.scr.zx0", {"--zx0"}, "compressed screen file"},
      {"z.bmp", "z.scr.h", {"--include=c"}, "C include file"},
      {"w.bmp",
       "w.scr.zx0.asm",
       {"--zx0", "--include=asm"},
       "assembler include file"},
  };
  for (const Case& c : kCases) {
    TempDir dir;
    dir.Write(c.target, Bitmap());
    ASSERT_EQ(symlink(c.target, dir.Join(c.link).c_str()), 0);
    std::vector<std::string> args = c.options;
    args.push_back(dir.Join(c.link));
    const Result result = RunInProcess(args);
    EXPECT_EQ(result.status, 1) << c.link;
    EXPECT_EQ(result.err, "morvane: " + dir.Join(c.link) + ": refused: its " +
                              c.what + " would be the file itself\n");
    EXPECT_EQ(ReadFile(dir.Join(c.target)), Bitmap());
    EXPECT_EQ(dir.Names().size(), 2u) << c.link;
  }
}

// The new options' bad values and conflicts: one line naming the option
// and what it takes, status 2, nothing converted.
TEST(BuildFilesTest, BadValuesAndConflictsAreUsageErrors) {
  TempDir dir;
  const std::string file = dir.Write("f.bmp", Bitmap());
  const std::string scr = dir.Write("g.scr", ExpectedScreen());
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string zx0_takes =
      ": takes no value, or classic (version 1 of the format)\n";
  const std::string png_conflict =
      ": it takes screen FILEs and writes only their pictures\n";
  const Case kCases[] = {
      {{"--zx0=v3", file}, "morvane: --zx0=v3" + zx0_takes},
      {{"--zx0=", file}, "morvane: --zx0=" + zx0_takes},
      {{"--zx0=CLASSIC", file}, "morvane: --zx0=CLASSIC" + zx0_takes},
      {{"--zx0=2", file}, "morvane: --zx0=2" + zx0_takes},
      {{"--zx0=classic\x1B", file}, "morvane: --zx0=classic\u2190" + zx0_takes},
      {{"--include=pascal", file},
       "morvane: --include=pascal: takes asm or c\n"},
      {{"--include=", file}, "morvane: --include=: takes asm or c\n"},
      {{"--include=C", file}, "morvane: --include=C: takes asm or c\n"},
      {{file, "--include"}, "morvane: --include needs a value: asm or c\n"},
      {{"--to-png", "--include=asm", scr},
       "morvane: --to-png cannot go with --include" + png_conflict},
      {{"--include=c", "--to-png", scr},
       "morvane: --to-png cannot go with --include" + png_conflict},
      {{"--to-png", "--zx0", scr},
       "morvane: --to-png cannot go with --zx0: a .zx0 FILE is read as "
       "version 2 without it (--zx0=classic reads version 1)\n"},
  };
  for (const Case& c : kCases) {
    const Result result = RunInProcess(c.args);
    EXPECT_EQ(result.status, 2) << c.args.front();
    EXPECT_EQ(result.out, "") << c.args.front();
    EXPECT_EQ(result.err, c.err) << c.args.front();
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"f.bmp", "g.scr"}));
  // The separate form of --include takes the next argument.
  const Result separate = RunInProcess({"--include", "c", "--quiet", file});
  EXPECT_EQ(separate.status, 0) << separate.err;
  EXPECT_TRUE(std::filesystem::exists(dir.Join("f.scr.h")));
  // And the binary says the same.
  EXPECT_EQ(testing::RunMorvane({"--zx0=v3", file}).status, 2);
}

}  // namespace
}  // namespace morvane::app
