// The interactive program started with options, end to end: the real binary
// in a pseudo-terminal read by libvterm, on real files. With --attributes
// and --tap every conversion writes the 6912-byte .scr and a .tap beside it
// and the message window says so; a .tap that cannot be made ends the
// program like a .scr; and a conversion works in a directory deeper than
// PATH_MAX, as deep as the list can go.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/session_checks.hpp"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "spectrum/tape_image.hpp"
#include "spectrum/zx0.hpp"

namespace morvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The .scr with its 768 attribute bytes.
std::string FullScreenFile(const std::string& bitmap, char attribute) {
  return ExpectedScreenFile(bitmap) + std::string(768, attribute);
}

std::string TapeFile(const std::string& name, const std::string& full) {
  const std::vector<std::uint8_t> bytes(full.begin(), full.end());
  const std::vector<std::uint8_t> tape = spectrum::BuildTapeImage(name, bytes);
  return std::string(tape.begin(), tape.end());
}

PtyOptions ProgramWith(const std::string& directory,
                       std::vector<std::string> args, int rows = 25) {
  PtyOptions options = ProgramIn(directory, 80, rows);
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  return options;
}

// Two marked files converted with --attributes --tap: each gets the
// 6912-byte .scr and its .tap, and the window shows what was written on one
// line, the .scr first, then "Succesfully completed.": four lines, so the
// file's name stays in view, at 24 rows too.
TEST(ListOptionsTest, AttributesAndTapInTheListWriteBothFilesOfEach) {
  for (const int rows : {25, 24}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    TempDir dir;
    const std::string a = MakeSampleBitmap(1);
    const std::string b = MakeSampleBitmap(77);
    dir.Write("A.BMP", a);
    dir.Write("Bee picture.BMP", b);
    PtySession session(
        ProgramWith(dir.path(), {"--attributes", "--tap"}, rows));
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    session.Send(kKeyDown);
    session.Send(kKeyInsert);
    session.Send(kKeyInsert);
    ASSERT_TRUE(Shows(session, "Selected : 2"));
    session.Send(kKeyEnter);
    ASSERT_TRUE(Shows(session, "Selected : 0"));

    EXPECT_THAT(session.RowText(21), StartsWith("File : Bee picture.BMP "));
    EXPECT_THAT(session.RowText(22), StartsWith("Converting "));
    EXPECT_THAT(session.RowText(23),
                StartsWith("Saving : Bee picture.scr, Bee picture.tap "));
    EXPECT_THAT(session.RowText(24), StartsWith("Succesfully completed. "));
    if (rows == 25) {
      EXPECT_EQ(session.RowText(25), std::string(80, ' '));
    }
    // The list above the window is untouched.
    EXPECT_THAT(session.RowText(20), StartsWith("\u255A\u2550\u2550"));

    const std::string full_a = FullScreenFile(a, '\x38');
    const std::string full_b = FullScreenFile(b, '\x38');
    EXPECT_TRUE(ReadFile(dir.Join("A.scr")) == full_a);
    EXPECT_TRUE(ReadFile(dir.Join("A.tap")) == TapeFile("A", full_a));
    EXPECT_TRUE(ReadFile(dir.Join("Bee picture.scr")) == full_b);
    EXPECT_TRUE(ReadFile(dir.Join("Bee picture.tap")) ==
                TapeFile("Bee pictur", full_b));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{
                               "A.BMP", "A.scr", "A.tap", "Bee picture.BMP",
                               "Bee picture.scr", "Bee picture.tap"}));
    QuitNormally(session);
  }
}

// With --zx0 the list writes NAME.scr.zx0 beside each NAME.scr, and the
// window names it with its size on the screen's "Saving" line, so that
// "File : NAME" stays in view, at 24 rows too; with the tape and an include
// as well, all four files on that line.
TEST(ListOptionsTest, Zx0InTheListWritesTheCompressedScreenBesideIt) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> names;
    // The line, with "#" where the .zx0's size goes.
    std::string saving;
  };
  const Case kCases[] = {
      {{"--zx0"},
       {"A.BMP", "A.scr", "A.scr.zx0", "Bee picture.BMP", "Bee picture.scr",
        "Bee picture.scr.zx0"},
       "Saving : Bee picture.scr, Bee picture.scr.zx0 (# bytes)"},
      {{"--tap", "--zx0", "--include=asm"},
       {"A.BMP", "A.scr", "A.scr.zx0", "A.scr.zx0.asm", "A.tap",
        "Bee picture.BMP", "Bee picture.scr", "Bee picture.scr.zx0",
        "Bee picture.scr.zx0.asm", "Bee picture.tap"},
       "Saving : Bee picture.scr, .scr.zx0 (# bytes), .scr.zx0.asm, .tap"},
  };
  for (const Case& c : kCases) {
    for (const int rows : {25, 24}) {
      SCOPED_TRACE(c.options.back() + ", " + std::to_string(rows) + " rows");
      TempDir dir;
      const std::string a = MakeSampleBitmap(1);
      const std::string b = MakeSampleBitmap(77);
      dir.Write("A.BMP", a);
      dir.Write("Bee picture.BMP", b);
      PtySession session(ProgramWith(dir.path(), c.options, rows));
      ASSERT_TRUE(Shows(session, "Selected : 0"));
      session.Send(kKeyDown);
      session.Send(kKeyInsert);
      session.Send(kKeyInsert);
      ASSERT_TRUE(Shows(session, "Selected : 2"));
      session.Send(kKeyEnter);
      ASSERT_TRUE(Shows(session, "Selected : 0"));

      const std::string zx0 = ReadFile(dir.Join("Bee picture.scr.zx0"));
      std::string saving = c.saving;
      saving.replace(saving.find('#'), 1, std::to_string(zx0.size()));
      EXPECT_THAT(session.RowText(21), StartsWith("File : Bee picture.BMP "));
      EXPECT_THAT(session.RowText(22), StartsWith("Converting "));
      EXPECT_THAT(session.RowText(23), StartsWith(saving + " "));
      EXPECT_THAT(session.RowText(24), StartsWith("Succesfully completed. "));
      EXPECT_THAT(session.RowText(20), StartsWith("\u255A\u2550\u2550"));

      EXPECT_EQ(dir.Names(), c.names);
      for (const std::string& name :
           {std::string("A"), std::string("Bee picture")}) {
        const std::string screen = ReadFile(dir.Join(name + ".scr"));
        EXPECT_TRUE(screen == ExpectedScreenFile(name == "A" ? a : b)) << name;
        const std::string stream = ReadFile(dir.Join(name + ".scr.zx0"));
        const spectrum::Zx0Decoded decoded = spectrum::DecompressZx0(
            std::vector<std::uint8_t>(stream.begin(), stream.end()), 6912,
            spectrum::Zx0Version::kV2);
        EXPECT_TRUE(decoded.ok() && std::string(decoded.bytes.begin(),
                                                decoded.bytes.end()) == screen)
            << name;
      }
      QuitNormally(session);
    }
  }
}

// The same options in force for every conversion: a second choice after the
// list came back converts with them too, with the name and byte given.
TEST(ListOptionsTest, OptionsHoldForEveryChoice) {
  TempDir dir;
  const std::string a = MakeSampleBitmap(5);
  dir.Write("one.bmp", a);
  dir.Write("two.bmp", a);
  PtySession session(
      ProgramWith(dir.path(), {"--attributes=0x07", "--tap-name=SCREEN"}));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  session.Send(kKeyDown);
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Succesfully completed."));
  EXPECT_THAT(session.RowText(23), StartsWith("Saving : one.scr, one.tap "));
  // The list comes back with the bar on "..".
  session.Send(kKeyDown);
  session.Send(kKeyDown);
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Saving : two.scr, two.tap"));
  const std::string full = FullScreenFile(a, '\x07');
  for (const char* name : {"one", "two"}) {
    EXPECT_TRUE(ReadFile(dir.Join(std::string(name) + ".scr")) == full) << name;
    EXPECT_TRUE(ReadFile(dir.Join(std::string(name) + ".tap")) ==
                TapeFile("SCREEN", full))
        << name;
  }
  QuitNormally(session);
}

// A .tap that cannot be made ends the program like a .scr: the fatal
// report naming the .tap, status 217, the old .scr kept and no temporary
// file.
TEST(ListOptionsTest, ATapeThatCannotBeMadeIsFatal) {
  TempDir dir;
  const std::string work = dir.MakeDir("work");
  dir.Write("work/pic.bmp", MakeSampleBitmap(3));
  dir.Write("work/pic.scr", "old screen, kept");
  dir.MakeDir("work/pic.tap");
  PtySession session(ProgramWith(work, {"--tap"}));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  const auto exit = session.WaitExit();
  ASSERT_TRUE(exit) << session.ScreenText();
  EXPECT_EQ(exit->Status(), 217);
  ExpectRestored(session);
  const std::string screen = session.ScreenText();
  EXPECT_TRUE(std::regex_search(
      screen, std::regex("An unhandled exception occurred at 0x[0-9A-F]{8} : "
                         "*\nAccess denied *\n *\n")))
      << screen;
  EXPECT_THAT(screen,
              HasSubstr("morvane: " + work + "/pic.tap: Access denied"));
  EXPECT_THAT(screen, Not(HasSubstr("Succesfully completed.")));
  EXPECT_EQ(ReadFile(work + "/pic.scr"), "old screen, kept");
  EXPECT_EQ(dir.Names("work"),
            (std::vector<std::string>{"pic.bmp", "pic.scr", "pic.tap"}));
}

// A build file that cannot be made ends the program like the tape: the
// fatal report naming it, status 217, and every old file of the source
// kept.
TEST(ListOptionsTest, ABuildFileThatCannotBeMadeIsFatal) {
  TempDir dir;
  const std::string work = dir.MakeDir("work");
  dir.Write("work/pic.bmp", MakeSampleBitmap(3));
  dir.Write("work/pic.scr", "old screen, kept");
  dir.Write("work/pic.scr.zx0", "old stream, kept");
  dir.MakeDir("work/pic.scr.zx0.h");
  PtySession session(ProgramWith(work, {"--zx0", "--include=c"}));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  const auto exit = session.WaitExit();
  ASSERT_TRUE(exit) << session.ScreenText();
  EXPECT_EQ(exit->Status(), 217);
  ExpectRestored(session);
  const std::string screen = session.ScreenText();
  EXPECT_THAT(screen,
              HasSubstr("morvane: " + work + "/pic.scr.zx0.h: Access denied"));
  EXPECT_THAT(screen, Not(HasSubstr("Succesfully completed.")));
  EXPECT_EQ(ReadFile(work + "/pic.scr"), "old screen, kept");
  EXPECT_EQ(ReadFile(work + "/pic.scr.zx0"), "old stream, kept");
  EXPECT_EQ(dir.Names("work"),
            (std::vector<std::string>{"pic.bmp", "pic.scr", "pic.scr.zx0",
                                      "pic.scr.zx0.h"}));
}

// The file's bytes, or "(missing)".
std::string ReadAt(int dir_fd, const std::string& name) {
  const int fd = openat(dir_fd, name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "(missing)";
  std::string bytes;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return bytes;
}

// The program starts in a directory about 3,900 bytes deep and the user
// enters a sub-directory: the current directory's path is now longer than
// PATH_MAX (4,096), so no absolute path of a file there can be opened. The
// conversion opens the files by their names in the current directory, so
// whatever the list shows converts, with the usual lines; a missing file's
// report names it by its whole path.
TEST(ListOptionsTest, AConversionDeeperThanPathMaxWorks) {
  TempDir dir;
  std::string start = dir.path();
  const std::string bitmap = MakeSampleBitmap(42);
  std::unique_ptr<DirFd> deepest;
  std::string deepest_path;
  {
    std::vector<std::string> names;
    // Levels of 240-byte names until the next one would pass 3,900 bytes.
    for (int level = 10; start.size() + 1 + 240 < 3900; ++level) {
      names.push_back("level" + std::to_string(level) + "_" +
                      std::string(232, 'x'));
      start += "/" + names.back();
    }
    auto held = std::make_unique<DirFd>(AT_FDCWD, dir.path());
    for (const std::string& name : names) {
      ASSERT_EQ(mkdirat(held->get(), name.c_str(), 0755), 0) << name;
      held = std::make_unique<DirFd>(held->get(), name);
    }
    const std::string inner = "inner_" + std::string(240, 'z');
    ASSERT_EQ(mkdirat(held->get(), inner.c_str(), 0755), 0);
    deepest = std::make_unique<DirFd>(held->get(), inner);
    deepest_path = start + "/" + inner;
    WriteAt(deepest->get(), "A.BMP", bitmap);
    WriteAt(deepest->get(), "B.BMP", bitmap);
  }
  ASSERT_LT(start.size(), 4000u);
  ASSERT_GT(deepest_path.size(), 4096u);

  for (const bool tap : {false, true}) {
    SCOPED_TRACE(tap ? "with --tap" : "default");
    PtySession session(
        ProgramWith(start, tap ? std::vector<std::string>{"--tap"}
                               : std::vector<std::string>{}));
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    session.Send(kKeyDown);
    session.Send(kKeyEnter);
    ASSERT_TRUE(Shows(session, "Items : 3 "));
    EXPECT_THAT(session.RowText(5), StartsWith("\u2551 A.BMP "));
    session.Send(kKeyDown);
    session.Send(kKeyEnter);
    ASSERT_TRUE(Shows(session, "Succesfully completed."));
    EXPECT_THAT(session.ScreenText(),
                HasSubstr(tap ? "Saving : A.scr, A.tap " : "Saving : A.scr "));
    EXPECT_THAT(session.ScreenText(), Not(HasSubstr("Invalid filename")));
    EXPECT_TRUE(ReadAt(deepest->get(), "A.scr") == ExpectedScreenFile(bitmap));
    if (tap) {
      EXPECT_THAT(session.RowText(21), StartsWith("File : A.BMP "));
      EXPECT_TRUE(ReadAt(deepest->get(), "A.tap") ==
                  TapeFile("A", FullScreenFile(bitmap, '\x38')));
    }
    QuitNormally(session);
    ASSERT_EQ(unlinkat(deepest->get(), "A.scr", 0), 0);
    unlinkat(deepest->get(), "A.tap", 0);
  }

  // A file that vanished after the listing: the report names it whole.
  PtySession session(ProgramIn(start));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  session.Send(kKeyDown);
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Items : 3 "));
  ASSERT_EQ(unlinkat(deepest->get(), "B.BMP", 0), 0);
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  const auto exit = session.WaitExit();
  ASSERT_TRUE(exit) << session.ScreenText();
  EXPECT_EQ(exit->Status(), 217);
  ExpectRestored(session);
  EXPECT_THAT(session.Output(), HasSubstr("File not found"));
  EXPECT_THAT(session.Output(), HasSubstr(deepest_path + "/B.BMP"));
}

}  // namespace
}  // namespace morvane::testing
