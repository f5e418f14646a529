#include "app/window_report.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "spectrum/tape_image.hpp"
#include "support/child_process.hpp"
#include "support/scripted_keys.hpp"
#include "support/special_files.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bitmaps.hpp"
#include "support/test_console.hpp"
#include "text/io_status.hpp"
#include "ui/key_codes.hpp"

namespace morvane::app {
namespace {

using spectrum::BuildTapeImage;
using spectrum::ConvertScreen;
using spectrum::ScreenImage;
using spectrum::SourceImage;
using testing::AsText;
using testing::AsymmetricPicture;
using testing::BitmapOptions;
using testing::MakeBitmap;
using testing::ReadFile;
using testing::ScreenOfPicture;
using testing::ScriptExhausted;
using testing::TempDir;
using testing::TestConsole;
using text::FatalError;

constexpr std::string_view kRejected =
    "The source file is not 256x192 monochrome.";

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// An attribute map of `count` cells that all have `hex`.
std::string Repeated(std::string_view hex, std::size_t count) {
  std::string map;
  for (std::size_t i = 0; i < count; ++i) map += hex;
  return map;
}

std::string Bitmap(const BitmapOptions& options = {}) {
  return AsText(MakeBitmap(AsymmetricPicture(), options));
}

std::string RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') bytes[0] = 'b';
  return bytes;
}

// The screen file the raw rule makes of a source: its bytes 62 to 6205.
std::string RawScreen(const std::string& bytes) {
  SourceImage source;
  std::copy_n(bytes.begin(), source.size(), source.begin());
  ScreenImage screen;
  ConvertScreen(source, screen);
  return AsText(screen);
}

class ConvertChosenFileTest : public ::testing::Test {
 protected:
  convert::SourceFile Chosen(const std::string& name, const std::string& ext) {
    return convert::SourceFile(dir_.Join(name + ext));
  }
  // Runs one conversion on a console of `rows` rows.
  void Convert(TestConsole& console, std::size_t rows, const std::string& name,
               const std::string& ext) {
    ConvertChosenFile(console.console, rows, Chosen(name, ext));
  }
  // The five rows of the message window, trailing blanks dropped.
  std::vector<std::string> WindowRows(const TestConsole& console, int rows) {
    std::vector<std::string> text;
    for (int row = rows - 4; row <= rows; ++row) {
      text.push_back(TrimRight(console.Row(row)));
    }
    return text;
  }

  TempDir dir_;
};

// The message window's lines and colours, at both screen heights, and that
// nothing outside the window is touched.
TEST_F(ConvertChosenFileTest, AcceptedFileShowsItsFourLinesInLightGrey) {
  for (const std::uint16_t mode :
       {text::kScreenMode25Rows, text::kScreenMode50Rows}) {
    const int rows = mode == text::kScreenMode25Rows ? 25 : 50;
    TestConsole console(mode);
    // Something above the window that must stay, and old lines in it that
    // must go; the selector leaves the colours at light grey on black.
    console.console.SetForeground(14);
    for (int row = 1; row <= rows; ++row) {
      console.console.MoveCursor(1, row);
      console.console.WriteText("OLD");
    }
    console.console.SetForeground(7);
    dir_.Write("LOGO.BMP", Bitmap());

    Convert(console, static_cast<std::size_t>(rows), "LOGO", ".BMP");

    EXPECT_EQ(WindowRows(console, rows),
              (std::vector<std::string>{"File : LOGO.BMP", "Converting",
                                        "Saving : LOGO.scr",
                                        "Succesfully completed.", ""}))
        << rows << " rows";
    for (int row = rows - 4; row <= rows; ++row) {
      EXPECT_EQ(console.AttrMap(row), Repeated("07", 80)) << "row " << row;
    }
    EXPECT_EQ(TrimRight(console.Row(rows - 5)), "OLD");
    EXPECT_EQ(console.console.Screen().Attribute(), 0x07);
    EXPECT_EQ(console.console.Screen().WindowTop(), rows - 4);
    EXPECT_EQ(console.console.Screen().WindowBottom(), rows);
    EXPECT_EQ(console.console.Screen().CursorRow(), 5);
    EXPECT_EQ(console.console.Screen().CursorColumn(), 1);
    EXPECT_EQ(console.keys.Waits(), 0) << "an accepted file has no pause";
    EXPECT_EQ(ReadFile(dir_.Join("LOGO.scr")),
              AsText(ScreenOfPicture(AsymmetricPicture())));
  }
}

TEST_F(ConvertChosenFileTest, RejectedFileShowsTheRedLineTheCountAndPauses) {
  for (const std::uint16_t mode :
       {text::kScreenMode25Rows, text::kScreenMode50Rows}) {
    const int rows = mode == text::kScreenMode25Rows ? 25 : 50;
    TestConsole console(mode);
    console.keys.Add('x');
    dir_.Write("BAD.BMP", std::string(12412, '\0'));

    Convert(console, static_cast<std::size_t>(rows), "BAD", ".BMP");

    EXPECT_EQ(
        WindowRows(console, rows),
        (std::vector<std::string>{"File : BAD.BMP", std::string(kRejected), "2",
                                  "Press any key.", ""}));
    EXPECT_EQ(console.AttrMap(rows - 3),
              Repeated("0C", kRejected.size()) +
                  Repeated("07", 80 - kRejected.size()));
    EXPECT_EQ(console.AttrMap(rows - 2, 1, 1), "07");
    EXPECT_EQ(console.AttrMap(rows - 1, 1, 14), Repeated("07", 14));
    EXPECT_EQ(console.keys.Remaining(), 0u) << "the pause takes the key";
    EXPECT_EQ(console.console.Screen().Attribute(), 0x07);
    EXPECT_EQ(dir_.Names(), std::vector<std::string>{"BAD.BMP"});
  }
}

TEST_F(ConvertChosenFileTest, PauseConsumesAnExtendedKeyWhole) {
  dir_.Write("A.BMP", std::string(100, 'a'));
  dir_.Write("B.BMP", std::string(100, 'b'));
  for (const text::PcKey arrow :
       {text::PcKey{0, 0x48}, text::PcKey{0xE0, 0x50}}) {
    TestConsole console;
    console.keys.AddRaw(arrow);
    Convert(console, 25, "A", ".BMP");
    EXPECT_EQ(console.keys.Remaining(), 0u);
    // Nothing of the arrow is left: the next rejected file waits for a new
    // key, and here the script has none.
    EXPECT_THROW(Convert(console, 25, "B", ".BMP"), ScriptExhausted);
    EXPECT_EQ(TrimRight(console.Row(21)), "File : B.BMP");
    EXPECT_EQ(TrimRight(console.Row(24)), "Press any key.");
  }
  TestConsole console;
  console.keys.Add({ui::kKeyLeft, 'n'});
  Convert(console, 25, "A", ".BMP");
  Convert(console, 25, "B", ".BMP");
  EXPECT_EQ(console.keys.Remaining(), 0u);
  EXPECT_EQ(console.keys.Waits(), 2);
}

// Every kind of bad and good input the run meets, by its outcome.
TEST_F(ConvertChosenFileTest, BadInputTable) {
  struct Case {
    std::string what;
    std::string bytes;
    // The record count shown, or -1 when the file is converted.
    int rejected_count;
    // For a converted file: its screen file.
    std::string screen;
  };
  const std::string expected = AsText(ScreenOfPicture(AsymmetricPicture()));
  const std::string zeros(6206, '\0');
  const std::string random = RandomBytes(9000, 5);
  std::vector<Case> cases = {
      {"6205 bytes", std::string(6205, 'x'), 0, ""},
      {"empty", "", 0, ""},
      {"12412 bytes", std::string(12412, 'x'), 2, ""},
      {"62060 bytes", std::string(62060, 'x'), 10, ""},
      {"512 x 96", Bitmap({.width = 512, .height = 96}), 1, ""},
      {"4-bit", Bitmap({.bits_per_pixel = 4}), 1, ""},
      {"compressed", Bitmap({.compression = 1}), 1, ""},
      {"pixel offset past the end", Bitmap({.pixel_offset_field = 63}), 1, ""},
      {"6206 zeros", zeros, -1, RawScreen(zeros)},
      {"random bytes without BM", random, -1, RawScreen(random)},
  };
  for (const std::uint32_t info_size : {40u, 108u, 124u}) {
    for (const std::int32_t height : {192, -192}) {
      for (const bool white_first : {false, true}) {
        cases.push_back({"header " + std::to_string(info_size) + " height " +
                             std::to_string(height) +
                             (white_first ? " white" : " black") + " first",
                         Bitmap({.info_size = info_size,
                                 .height = height,
                                 .white_first = white_first}),
                         -1, expected});
      }
    }
  }

  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("PIC.bmp", c.bytes);
    TestConsole console;
    console.keys.Add('k');
    ConvertChosenFile(console.console, 25,
                      convert::SourceFile(dir.Join("PIC.bmp")));
    if (c.rejected_count >= 0) {
      EXPECT_EQ(TrimRight(console.Row(22)), kRejected) << c.what;
      EXPECT_EQ(TrimRight(console.Row(23)), std::to_string(c.rejected_count))
          << c.what;
      EXPECT_EQ(console.keys.Remaining(), 0u) << c.what;
      EXPECT_EQ(dir.Names(), std::vector<std::string>{"PIC.bmp"}) << c.what;
    } else {
      EXPECT_EQ(TrimRight(console.Row(24)), "Succesfully completed.") << c.what;
      EXPECT_EQ(console.keys.Remaining(), 1u) << c.what;
      EXPECT_EQ(dir.Names(), (std::vector<std::string>{"PIC.bmp", "PIC.scr"}))
          << c.what;
      EXPECT_EQ(ReadFile(dir.Join("PIC.scr")), c.screen) << c.what;
    }
  }
}

TEST_F(ConvertChosenFileTest,
       ExistingScreenFileIsReplacedOnlyForAnAcceptedSource) {
  const std::string old_screen(6144, '\x55');
  dir_.Write("GOOD.BMP", Bitmap());
  dir_.Write("GOOD.scr", old_screen);
  dir_.Write("SHORT.BMP", std::string(6205, '\0'));
  dir_.Write("SHORT.scr", old_screen);
  dir_.Write("ODD.BMP", Bitmap({.bits_per_pixel = 4}));
  dir_.Write("ODD.scr", old_screen);
  TestConsole console;
  console.keys.Add({'1', '2'});
  Convert(console, 25, "GOOD", ".BMP");
  Convert(console, 25, "SHORT", ".BMP");
  Convert(console, 25, "ODD", ".BMP");
  EXPECT_EQ(ReadFile(dir_.Join("GOOD.scr")),
            AsText(ScreenOfPicture(AsymmetricPicture())));
  EXPECT_EQ(ReadFile(dir_.Join("SHORT.scr")), old_screen);
  EXPECT_EQ(ReadFile(dir_.Join("ODD.scr")), old_screen);
  EXPECT_EQ(dir_.Names(),
            (std::vector<std::string>{"GOOD.BMP", "GOOD.scr", "ODD.BMP",
                                      "ODD.scr", "SHORT.BMP", "SHORT.scr"}));
}

TEST_F(ConvertChosenFileTest, MissingSourceIsFatalAfterTheFileLine) {
  TestConsole console;
  try {
    Convert(console, 25, "GONE", ".BMP");
    FAIL() << "no fatal error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code(), text::kIoFileNotFound);
    EXPECT_EQ(error.message(), "File not found");
    EXPECT_EQ(error.path(), dir_.Join("GONE.BMP"));
  }
  EXPECT_EQ(TrimRight(console.Row(21)), "File : GONE.BMP");
  EXPECT_EQ(TrimRight(console.Row(22)), "");
  EXPECT_FALSE(console.io.Pending());
  EXPECT_TRUE(dir_.Names().empty());
}

// Fault: a marked device or socket was opened, the open failed (ENXIO) and
// the whole batch ended with the fatal report "Unknown Run-Time error :
// 006". Whatever is no regular file is examined without being opened and
// rejected as a FIFO always was, with its record count and the pause, and
// the batch goes on.
TEST_F(ConvertChosenFileTest, WhatIsNoRegularFileIsRejectedUnopened) {
  for (const testing::SpecialFileCase& special : testing::AllSpecialFiles()) {
    SCOPED_TRACE(special.what);
    TempDir dir;
    if (!testing::MakeSpecialFile(special.kind, dir.Join("x.bmp"))) {
      ADD_FAILURE() << "cannot make it here";
      continue;
    }
    dir.Write("z.bmp", Bitmap());
    TestConsole console;
    console.keys.Add('k');
    ConvertChosenFile(console.console, 25,
                      convert::SourceFile(dir.Join("x.bmp")));
    EXPECT_EQ(WindowRows(console, 25),
              (std::vector<std::string>{"File : x.bmp", std::string(kRejected),
                                        "0", "Press any key.", ""}));
    EXPECT_EQ(console.keys.Remaining(), 0u);
    ConvertChosenFile(console.console, 25,
                      convert::SourceFile(dir.Join("z.bmp")));
    EXPECT_EQ(TrimRight(console.Row(24)), "Succesfully completed.");
    EXPECT_EQ(ReadFile(dir.Join("z.scr")),
              AsText(ScreenOfPicture(AsymmetricPicture())));
    EXPECT_FALSE(std::filesystem::exists(dir.Join("x.scr")));
  }
}

// Fault: a source reached through a link to its own output was converted
// over itself in the list ("Succesfully completed.", and the source gone),
// where the command line refuses it. The list refuses it too, in the
// window, and the batch goes on after a key.
TEST_F(ConvertChosenFileTest, ASourceThatIsItsOwnOutputIsRefused) {
  struct Case {
    const char* source;
    const char* link_to;
    convert::ConversionOptions options;
    const char* refusal;
  };
  const Case kCases[] = {
      {"self.bmp",
       "self.scr",
       {},
       "Refused: its screen file would be the file itself."},
      {"t.bmp",
       "t.tap",
       {.attributes = std::nullopt, .tap = true, .tap_name = ""},
       "Refused: its tape file would be the file itself."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    TempDir dir;
    dir.Write(c.link_to, Bitmap());
    ASSERT_EQ(symlink(c.link_to, dir.Join(c.source).c_str()), 0);
    dir.Write("z.bmp", Bitmap());
    TestConsole console;
    console.keys.Add('k');
    ConvertChosenFile(console.console, 25,
                      convert::SourceFile(dir.Join(c.source)), c.options);
    EXPECT_EQ(WindowRows(console, 25),
              (std::vector<std::string>{"File : " + std::string(c.source),
                                        c.refusal, "Press any key.", "", ""}));
    EXPECT_EQ(console.AttrMap(22, 1, 8), Repeated("0C", 8));
    EXPECT_EQ(console.AttrMap(23, 1, 5), Repeated("07", 5));
    EXPECT_EQ(console.keys.Remaining(), 0u);
    EXPECT_EQ(ReadFile(dir.Join(c.link_to)), Bitmap());
    ConvertChosenFile(console.console, 25,
                      convert::SourceFile(dir.Join("z.bmp")), c.options);
    EXPECT_EQ(TrimRight(console.Row(24)), "Succesfully completed.");
  }
}

// Fault: two marked files that give one output name (a.BMP and a.bmp) were
// both "Succesfully completed.", the second's a.scr silently replacing the
// first's. In one batch the second is refused, naming the first, and the
// batch goes on; in the next batch the name is free again.
TEST_F(ConvertChosenFileTest, ASecondSourceOfTheSameOutputsIsRefused) {
  dir_.Write("a.BMP", Bitmap());
  dir_.Write("a.bmp", std::string(6206, '\0'));
  const std::string first = AsText(ScreenOfPicture(AsymmetricPicture()));
  testing::CurrentDirectory here(dir_.path());
  TestConsole console;
  console.keys.Add('k');
  {
    ListBatch batch;
    ConvertChosenFile(console.console, 25,
                      convert::SourceFile::InCurrentDirectory("a.BMP"), {},
                      &batch);
    ConvertChosenFile(console.console, 25,
                      convert::SourceFile::InCurrentDirectory("a.bmp"), {},
                      &batch);
    EXPECT_EQ(WindowRows(console, 25),
              (std::vector<std::string>{
                  "File : a.bmp",
                  "Refused: its screen file was already written from a.BMP.",
                  "Press any key.", "", ""}));
    EXPECT_EQ(console.keys.Remaining(), 0u);
    EXPECT_EQ(ReadFile(dir_.Join("a.scr")), first);
  }
  ListBatch next;
  ConvertChosenFile(console.console, 25,
                    convert::SourceFile::InCurrentDirectory("a.bmp"), {},
                    &next);
  EXPECT_EQ(TrimRight(console.Row(24)), "Succesfully completed.");
  EXPECT_EQ(ReadFile(dir_.Join("a.scr")), std::string(6144, '\xFF'));
}

// A name with control characters shows them as glyphs; none of them moves
// the cursor, so the lines stay one to a row.
TEST_F(ConvertChosenFileTest, ControlCharactersInANameNeverAct) {
  const std::string name = "A\nB\rC\x1B[2J\bD\x07";
  dir_.Write(name + ".bmp", Bitmap());
  TestConsole console;
  Convert(console, 25, name, ".bmp");
  EXPECT_EQ(TrimRight(console.Row(22)), "Converting");
  EXPECT_EQ(TrimRight(console.Row(24)), "Succesfully completed.");
  const std::string row = console.Row(21);
  EXPECT_EQ(row.find('\n'), std::string::npos);
  EXPECT_EQ(row.find('\x1B'), std::string::npos);
  EXPECT_EQ(console.console.Screen().TakeBells(), 0);
  EXPECT_EQ(ReadFile(dir_.Join(name + ".scr")),
            AsText(ScreenOfPicture(AsymmetricPicture())));
}

// Paths are joined whole: a path far beyond 255 characters converts.
TEST_F(ConvertChosenFileTest, LongPathsAndNamesAreNeverCut) {
  std::string relative;
  for (int i = 0; i < 6; ++i) {
    relative += (i ? "/" : "") + std::string(60, static_cast<char>('a' + i));
    dir_.MakeDir(relative);
  }
  const std::string name(200, 'N');
  dir_.Write(relative + "/" + name + ".bmp", Bitmap());
  TestConsole console;
  ConvertChosenFile(
      console.console, 25,
      convert::SourceFile(dir_.Join(relative + "/" + name + ".bmp")));
  EXPECT_EQ(ReadFile(dir_.Join(relative + "/" + name + ".scr")),
            AsText(ScreenOfPicture(AsymmetricPicture())));
  // The long lines wrap and the window scrolls: the last line sits just
  // above the cursor's row.
  EXPECT_EQ(TrimRight(console.Row(24)), "Succesfully completed.");
}

// Root ignores permission bits, so these run as an unprivileged user.
TEST_F(ConvertChosenFileTest, ReadOnlySourceConverts) {
  dir_.Write("RO.BMP", Bitmap(), 0444);
  dir_.GiveTo(testing::kNobodyUid, testing::kNobodyGid);
  const int status = testing::RunInChild([&] {
    if (!testing::BecomeUser(testing::kNobodyUid, testing::kNobodyGid)) {
      return 3;
    }
    TestConsole console;
    ConvertChosenFile(console.console, 25, Chosen("RO", ".BMP"));
    return TrimRight(console.Row(24)) == "Succesfully completed." ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(dir_.Join("RO.scr")),
            AsText(ScreenOfPicture(AsymmetricPicture())));
}

// Failures while making the screen file end the run through the fatal
// error, never after "Succesfully completed.", with an old .scr as it was
// and no temporary file left. Each case runs in a child, as the user and
// with the limits it needs.
TEST_F(ConvertChosenFileTest, FailuresAreFatalAndLeaveTheOldScreenFile) {
  struct Case {
    std::string what;
    std::uint16_t code;
    bool as_nobody;
    bool file_size_limit;
    bool unreadable_source;
    bool screen_is_directory;
    bool screen_read_only;
  };
  const std::vector<Case> kCases = {
      {"unreadable source", text::kIoAccessDenied, true, false, true, false,
       false},
      {"read-only .scr", text::kIoAccessDenied, true, false, false, false,
       true},
      {"directory at the .scr path", text::kIoAccessDenied, false, false, false,
       true, false},
      {"file-size limit", text::kIoDiskFull, false, true, false, false, false},
  };
  const std::string old_screen(6144, '\x33');
  for (const Case& c : kCases) {
    TempDir dir;
    dir.Write("P.BMP", Bitmap(), c.unreadable_source ? 0000 : 0644);
    if (c.screen_is_directory) {
      dir.MakeDir("P.scr");
    } else if (!c.unreadable_source) {
      dir.Write("P.scr", old_screen, c.screen_read_only ? 0444 : 0644);
    }
    if (c.as_nobody) dir.GiveTo(testing::kNobodyUid, testing::kNobodyGid);
    const std::vector<std::string> names_before = dir.Names();

    const int status = testing::RunInChild([&] {
      if (c.as_nobody &&
          !testing::BecomeUser(testing::kNobodyUid, testing::kNobodyGid)) {
        return 10;
      }
      if (c.file_size_limit) {
        // As the program does: a file-size limit must fail the write, not
        // end the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 11;
      }
      TestConsole console;
      try {
        ConvertChosenFile(console.console, 25,
                          convert::SourceFile(dir.Join("P.BMP")));
      } catch (const FatalError& error) {
        for (int row = 21; row <= 25; ++row) {
          if (TrimRight(console.Row(row)) == "Succesfully completed.") {
            return 12;
          }
        }
        return error.code() == c.code ? 0 : 13;
      }
      return 14;
    });
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_EQ(dir.Names(), names_before) << c.what;
    if (!c.screen_is_directory && !c.unreadable_source) {
      EXPECT_EQ(ReadFile(dir.Join("P.scr")), old_screen) << c.what;
    }
  }
}

// With a tape asked for, the window says what was written on one line, the
// .scr first, and the completion once after both.
//
// Fault: each file had a "Saving" line of its own, five lines in the
// five-row window, so "File : NAME" scrolled out of view and after a batch
// nobody could tell which file the lines were about (at 24 rows too). A
// name too long to give both names whole on one line gives the tape's by its
// extension.
TEST_F(ConvertChosenFileTest, ATapeBesideTheScreenIsShownAfterIt) {
  const std::string long_name(31, 'L');
  const struct {
    std::string name;
    std::string saving;
  } kNames[] = {
      {"LOGO", "Saving : LOGO.scr, LOGO.tap"},
      // 30 characters: the line of both names is 79 cells, the most that
      // leaves it on one row; one more makes it 81.
      {std::string(30, 'n'), "Saving : " + std::string(30, 'n') + ".scr, " +
                                 std::string(30, 'n') + ".tap"},
      {long_name, "Saving : " + long_name + ".scr, .tap"},
  };
  for (const auto& c : kNames) {
    for (const std::uint16_t mode :
         {text::kScreenMode25Rows, text::kScreenMode50Rows}) {
      const int rows = mode == text::kScreenMode25Rows ? 25 : 50;
      SCOPED_TRACE(c.name + ", " + std::to_string(rows) + " rows");
      TestConsole console(mode);
      dir_.Write(c.name + ".BMP", Bitmap());
      ConvertChosenFile(console.console, static_cast<std::size_t>(rows),
                        Chosen(c.name, ".BMP"),
                        {.attributes = 0x07, .tap = true, .tap_name = ""});
      EXPECT_EQ(
          WindowRows(console, rows),
          (std::vector<std::string>{"File : " + c.name + ".BMP", "Converting",
                                    c.saving, "Succesfully completed.", ""}));
      for (int row = rows - 4; row <= rows; ++row) {
        EXPECT_EQ(console.AttrMap(row), Repeated("07", 80)) << "row " << row;
      }
      const std::string full = AsText(ScreenOfPicture(AsymmetricPicture())) +
                               std::string(768, '\x07');
      EXPECT_EQ(ReadFile(dir_.Join(c.name + ".scr")), full);
      EXPECT_EQ(ReadFile(dir_.Join(c.name + ".tap")),
                AsText(BuildTapeImage(
                    c.name.substr(0, 10),
                    std::vector<std::uint8_t>(full.begin(), full.end()))));
      EXPECT_EQ(console.keys.Waits(), 0);
    }
  }
}

// The build's files share the screen's "Saving" line, each with the size
// it tells, so that "File : NAME" stays in view: the names whole when they
// fit one row, else the files after the screen by their extensions, else,
// for a long name, every file by its extension under the name's line.
TEST_F(ConvertChosenFileTest, BuildFilesShareTheScreensSavingLine) {
  const std::string name_20(20, 'n');
  const std::string name_30(30, 'm');
  const auto options_for = [](bool tap, std::optional<spectrum::Zx0Version> zx0,
                              std::optional<convert::IncludeLanguage> include) {
    convert::ConversionOptions options;
    options.tap = tap;
    options.zx0 = zx0;
    options.include = include;
    return options;
  };
  const struct {
    std::string name;
    convert::ConversionOptions options;
    // The line, with "#" where the .zx0's size goes.
    std::string saving;
  } kCases[] = {
      {"LOGO", options_for(false, spectrum::Zx0Version::kV2, std::nullopt),
       "Saving : LOGO.scr, LOGO.scr.zx0 (# bytes)"},
      {"LOGO", options_for(false, std::nullopt, convert::IncludeLanguage::kC),
       "Saving : LOGO.scr, LOGO.scr.h"},
      {"LOGO",
       options_for(true, spectrum::Zx0Version::kClassic,
                   convert::IncludeLanguage::kAssembler),
       "Saving : LOGO.scr, LOGO.scr.zx0 (# bytes), LOGO.scr.zx0.asm, "
       "LOGO.tap"},
      {name_20,
       options_for(true, spectrum::Zx0Version::kV2,
                   convert::IncludeLanguage::kAssembler),
       "Saving : " + name_20 + ".scr, .scr.zx0 (# bytes), .scr.zx0.asm, .tap"},
      {name_30,
       options_for(true, spectrum::Zx0Version::kV2,
                   convert::IncludeLanguage::kAssembler),
       "Saving : .scr, .scr.zx0 (# bytes), .scr.zx0.asm, .tap"},
      // Two files keep the tape's forms.
      {name_30 + "xx",
       options_for(false, std::nullopt, convert::IncludeLanguage::kC),
       "Saving : " + name_30 + "xx.scr, .scr.h"},
  };
  for (const auto& c : kCases) {
    for (const std::uint16_t mode :
         {text::kScreenMode25Rows, text::kScreenMode50Rows}) {
      const int rows = mode == text::kScreenMode25Rows ? 25 : 50;
      SCOPED_TRACE(c.saving + ", " + std::to_string(rows) + " rows");
      TempDir dir;
      dir.Write(c.name + ".BMP", Bitmap());
      TestConsole console(mode);
      ConvertChosenFile(console.console, static_cast<std::size_t>(rows),
                        convert::SourceFile(dir.Join(c.name + ".BMP")),
                        c.options);
      std::string saving = c.saving;
      if (const std::size_t at = saving.find('#'); at != std::string::npos) {
        saving.replace(
            at, 1,
            std::to_string(ReadFile(dir.Join(c.name + ".scr.zx0")).size()));
      }
      ASSERT_LT(saving.size(), 80u);
      EXPECT_EQ(
          WindowRows(console, rows),
          (std::vector<std::string>{"File : " + c.name + ".BMP", "Converting",
                                    saving, "Succesfully completed.", ""}));
      EXPECT_EQ(ReadFile(dir.Join(c.name + ".scr")),
                AsText(ScreenOfPicture(AsymmetricPicture())));
    }
  }
}

// A .tap that cannot be made is fatal like a .scr: nothing is put in place,
// no temporary file is left, and the report names the .tap.
TEST_F(ConvertChosenFileTest, ATapeThatCannotBeMadeIsFatal) {
  const std::string old_screen(6144, '\x33');
  dir_.Write("P.BMP", Bitmap());
  dir_.Write("P.scr", old_screen);
  dir_.MakeDir("P.tap");
  TestConsole console;
  try {
    ConvertChosenFile(
        console.console, 25, Chosen("P", ".BMP"),
        {.attributes = std::nullopt, .tap = true, .tap_name = ""});
    FAIL() << "no fatal error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.code(), text::kIoAccessDenied);
    EXPECT_EQ(error.path(), dir_.Join("P.tap"));
  }
  EXPECT_EQ(TrimRight(console.Row(21)), "File : P.BMP");
  EXPECT_EQ(TrimRight(console.Row(22)), "");
  EXPECT_EQ(ReadFile(dir_.Join("P.scr")), old_screen);
  EXPECT_EQ(dir_.Names(),
            (std::vector<std::string>{"P.BMP", "P.scr", "P.tap"}));
}

// A file chosen in the list is opened by its name in the current directory,
// however long the directory's path, and a failure is reported by the whole
// path.
TEST_F(ConvertChosenFileTest, AFileOfTheCurrentDirectoryIsOpenedByItsName) {
  dir_.Write("A.BMP", Bitmap());
  testing::CurrentDirectory here(dir_.path());
  TestConsole console;
  ConvertChosenFile(console.console, 25,
                    convert::SourceFile::InCurrentDirectory("A.BMP"));
  EXPECT_EQ(TrimRight(console.Row(23)), "Saving : A.scr");
  EXPECT_EQ(ReadFile(dir_.Join("A.scr")),
            AsText(ScreenOfPicture(AsymmetricPicture())));
  try {
    ConvertChosenFile(console.console, 25,
                      convert::SourceFile::InCurrentDirectory("GONE.BMP"));
    FAIL() << "no fatal error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.message(), "File not found");
    EXPECT_EQ(error.path(),
              std::filesystem::current_path().string() + "/GONE.BMP");
  }
}

// Names are used as the file system gives them.
TEST_F(ConvertChosenFileTest, AnyNameConverts) {
  struct Case {
    std::string name;
    std::string ext;
  };
  const std::vector<Case> kCases = {
      {"my picture", ".bmp"}, {"obrázek žluťoučký", ".BMP"},
      {"-logo", ".bmp"},      {"--quiet", ".Bmp"},
      {"two.dots", ".bmp"},   {std::string(250, 'x'), ".bmp"},
  };
  for (const Case& c : kCases) {
    dir_.Write(c.name + c.ext, Bitmap());
    TestConsole console;
    Convert(console, 25, c.name, c.ext);
    EXPECT_EQ(ReadFile(dir_.Join(c.name + ".scr")),
              AsText(ScreenOfPicture(AsymmetricPicture())))
        << c.name;
  }
  TestConsole console;
  Convert(console, 25, "obrázek žluťoučký", ".BMP");
  EXPECT_EQ(TrimRight(console.Row(21)), "File : obrázek žluťoučký.BMP");
  EXPECT_EQ(TrimRight(console.Row(23)), "Saving : obrázek žluťoučký.scr");
}

}  // namespace
}  // namespace morvane::app
