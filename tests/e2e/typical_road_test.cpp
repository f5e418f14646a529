// The whole interactive program end to end: the real binary in a
// pseudo-terminal read by libvterm, on real files in a temporary directory.
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/session_checks.hpp"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace morvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The selector's colours as the terminal shows them: the PC's own, as the
// nearest of the 256-colour palette's fixed part.
struct Colours {
  int foreground, background;
};
constexpr Colours kOrdinary{kPcColourIn256[11], kPcColourIn256[1]};   // 0x1B
constexpr Colours kMarked{kPcColourIn256[14], kPcColourIn256[1]};     // 0x1E
constexpr Colours kBar{kPcColourIn256[1], kPcColourIn256[3]};         // 0x31
constexpr Colours kMarkedBar{kPcColourIn256[14], kPcColourIn256[3]};  // 0x3E

void ExpectColours(const PtySession& session, int row, Colours colours) {
  for (int column : {3, 30, 78}) {
    const PtyCell cell = session.CellAt(column, row);
    EXPECT_EQ(cell.foreground, colours.foreground)
        << "column " << column << " row " << row;
    EXPECT_EQ(cell.background, colours.background)
        << "column " << column << " row " << row;
  }
}

// Answers the quit question with Yes as QuitNormally does, and checks the
// farewell on the normal screen (in colour, or plain when `colours` is
// false).
void QuitWithYes(PtySession& session, bool colours = true) {
  ASSERT_NO_FATAL_FAILURE(QuitNormally(session));
  // The program started on an empty normal screen, so the farewell stands on
  // its first three rows: yellow, yellow, light cyan (ANSI bright yellow 11
  // and bright cyan 14).
  const struct {
    const char* text;
    int foreground;
  } kLines[] = {
      {"Program pro konverzi souborů BMP (256x192 1bit) na soubory typu SCR",
       11},
      {"(ZX Spectrum monochrome 6144 bytů) napsal TOBREK v dubnu roku 2000.",
       11},
      {"Navštivte stránku www.example.org/morvane.", 14},
  };
  for (int row = 1; row <= 3; ++row) {
    EXPECT_THAT(session.RowText(row), StartsWith(kLines[row - 1].text));
    EXPECT_EQ(session.CellAt(1, row).foreground,
              colours ? kLines[row - 1].foreground : -1)
        << row;
  }
  EXPECT_EQ(session.RowText(4), std::string(session.Columns(), ' '));
  EXPECT_THAT(session.ScreenText(), ::testing::Not(HasSubstr("Select file")));
}

class TypicalRoadTest : public TypicalTreeTest {};

// The road: the list shows "..", OLD, A.BMP and B.BMP; Insert twice on A.BMP
// marks both files; Enter converts them; the list comes back with B.BMP's
// messages below it; Esc and Yes end the program with the farewell.
TEST_F(TypicalRoadTest, MarkTwoFilesConvertThemAndQuit) {
  PtySession session(ProgramIn(dir_.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  EXPECT_TRUE(session.AltScreenActive());
  EXPECT_FALSE(session.CursorVisible());
  EXPECT_THAT(session.RowText(1), StartsWith("╔═══"));
  EXPECT_THAT(session.RowText(2),
              StartsWith("║ Select file :         Items : 4"));
  EXPECT_THAT(session.RowText(4),
              StartsWith("║ ..                                             │► "
                         "UP DIR ◄│"));
  EXPECT_THAT(session.RowText(5), StartsWith("║ OLD        "));
  EXPECT_THAT(session.RowText(5), HasSubstr("│► SUBDIR ◄│"));
  EXPECT_THAT(session.RowText(6), StartsWith("║ A.BMP      "));
  EXPECT_THAT(session.RowText(6), HasSubstr("│      6206│"));
  EXPECT_THAT(session.RowText(7), StartsWith("║ B.BMP      "));
  EXPECT_THAT(session.RowText(20), StartsWith("╚═══"));
  ExpectColours(session, 4, kBar);
  ExpectColours(session, 6, kOrdinary);

  session.Send(kKeyDown);
  session.Send(kKeyDown);
  session.Send(kKeyInsert);
  session.Send(kKeyInsert);
  ASSERT_TRUE(Shows(session, "Selected : 2"));
  ExpectColours(session, 6, kMarked);
  ExpectColours(session, 7, kMarkedBar);

  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Succesfully completed."));
  EXPECT_EQ(session.RowText(21), "File : B.BMP" + std::string(68, ' '));
  EXPECT_THAT(session.RowText(22), StartsWith("Converting "));
  EXPECT_THAT(session.RowText(23), StartsWith("Saving : B.scr "));
  EXPECT_THAT(session.RowText(24), StartsWith("Succesfully completed."));
  // The list is back, freshly read (the .scr files do not match the mask),
  // with no marks and the bar on the first entry.
  EXPECT_THAT(session.RowText(2), HasSubstr("Items : 4       Selected : 0"));
  ExpectColours(session, 4, kBar);
  ExpectColours(session, 6, kOrdinary);
  ExpectColours(session, 7, kOrdinary);
  EXPECT_EQ(ReadFile(dir_.Join("A.scr")), ExpectedScreenFile(a_));
  EXPECT_EQ(ReadFile(dir_.Join("B.scr")), ExpectedScreenFile(b_));
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"A.BMP", "A.scr", "B.BMP",
                                                    "B.scr", "OLD"}));

  QuitWithYes(session);
}

TEST_F(TypicalRoadTest, EscAndNoBringAFreshListBack) {
  PtySession session(ProgramIn(dir_.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  session.Send(kKeyDown);
  session.Send(kKeyDown);
  session.Send(kKeyInsert);
  ASSERT_TRUE(Shows(session, "Selected : 1"));
  dir_.Write("C.BMP", MakeSampleBitmap(5));
  session.Send(kKeyEsc);
  ASSERT_TRUE(Shows(session, "Do you want to quit this program ?"));
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Items : 5"));
  EXPECT_THAT(session.ScreenText(), ::testing::Not(HasSubstr("Do you want")));
  EXPECT_THAT(session.RowText(2), HasSubstr("Selected : 0"));
  EXPECT_THAT(session.RowText(8), StartsWith("║ C.BMP "));
  ExpectColours(session, 4, kBar);
  for (int row = 5; row <= 8; ++row) ExpectColours(session, row, kOrdinary);
  EXPECT_EQ(dir_.Names(),
            (std::vector<std::string>{"A.BMP", "B.BMP", "C.BMP", "OLD"}));
  QuitWithYes(session);
}

// With NO_COLOR the farewell is plain text.
TEST_F(TypicalRoadTest, NoColorGivesAPlainFarewell) {
  PtyOptions options = ProgramIn(dir_.path());
  options.env.emplace_back("NO_COLOR", "1");
  PtySession session(options);
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  QuitWithYes(session, false);
  EXPECT_THAT(session.Output(), ::testing::Not(HasSubstr("\x1B[93m")));
}

// A chosen source removed before Enter: the fatal report on the normal
// screen, a line naming the file, status 217 and the terminal restored.
TEST_F(TypicalRoadTest, RemovedSourceGivesTheFatalReport) {
  PtySession session(ProgramIn(dir_.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  session.Send(kKeyDown);
  session.Send(kKeyDown);
  ASSERT_TRUE(session.WaitQuiet());
  std::remove(dir_.Join("A.BMP").c_str());
  session.Send(kKeyEnter);
  const auto exit = session.WaitExit();
  ASSERT_TRUE(exit) << "the program did not end";
  EXPECT_TRUE(exit->exited);
  EXPECT_EQ(exit->Status(), 217);
  ExpectRestored(session);
  const std::string screen = session.ScreenText();
  EXPECT_THAT(screen, HasSubstr("An unhandled exception occurred at 0x"));
  EXPECT_THAT(screen, HasSubstr("File not found"));
  EXPECT_THAT(screen,
              HasSubstr("morvane: " + dir_.Join("A.BMP") + ": File not found"));
  EXPECT_THAT(screen, ::testing::Not(HasSubstr("Select file")));
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"B.BMP", "OLD"}));
  // The report's lines keep the program's light grey on black; the line
  // on standard error is the terminal's own.
  int report_rows = 0;
  int error_row = 0;
  for (int row = 1; row <= session.Rows(); ++row) {
    const std::string text = session.RowText(row);
    if (text.starts_with("morvane: ")) error_row = row;
    if (!text.starts_with("An unhandled exception") &&
        !text.starts_with("File not found")) {
      continue;
    }
    ++report_rows;
    const PtyCell cell = session.CellAt(1, row);
    EXPECT_EQ(cell.foreground, 7) << text;
    EXPECT_EQ(cell.background, 0) << text;
  }
  EXPECT_EQ(report_rows, 2) << screen;
  ASSERT_NE(error_row, 0) << screen;
  EXPECT_EQ(session.CellAt(1, error_row).background, -1);
}

TEST_F(TypicalRoadTest, FiftyRowLayout) {
  PtySession session(ProgramIn(dir_.path(), 80, 50));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  EXPECT_THAT(session.RowText(44), StartsWith("║                        "));
  EXPECT_THAT(session.RowText(44), HasSubstr("│          │          │"));
  EXPECT_THAT(session.RowText(45), StartsWith("╚═══"));
  for (int row = 46; row <= 50; ++row) {
    EXPECT_EQ(session.RowText(row), std::string(80, ' ')) << row;
  }
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Succesfully completed."));
  EXPECT_EQ(session.RowText(46), "File : B.BMP" + std::string(68, ' '));
  EXPECT_THAT(session.RowText(49), StartsWith("Succesfully completed."));
  EXPECT_THAT(session.RowText(45), StartsWith("╚═══"));
  EXPECT_EQ(ReadFile(dir_.Join("B.scr")), ExpectedScreenFile(b_));
  QuitWithYes(session);
}

// Many terminals open at 80 x 24: the 25-row layout without its last row,
// which the four message lines never reach.
TEST_F(TypicalRoadTest, EightyByTwentyFour) {
  PtySession session(ProgramIn(dir_.path(), 80, 24));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  EXPECT_THAT(session.RowText(20), StartsWith("╚═══"));
  session.Send(kKeyDown);
  session.Send(kKeyDown);
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Succesfully completed."));
  EXPECT_EQ(session.RowText(21), "File : A.BMP" + std::string(68, ' '));
  EXPECT_THAT(session.RowText(24), StartsWith("Succesfully completed."));
  EXPECT_THAT(session.RowText(1), StartsWith("╔═══"));
  QuitWithYes(session);
}

// Keys the selector does not use change nothing on the screen, and the
// program still answers afterwards.
TEST_F(TypicalRoadTest, UnusedKeysAreIgnored) {
  PtySession session(ProgramIn(dir_.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  const std::string before = session.ScreenText();
  for (const char* key :
       {"a", "Y", "n", "\t", "\x1B[3~" /* Delete */, "\x1BOP" /* F1 */,
        "\x1B[24~" /* F12 */, "\x1Bx" /* Alt+X */, "\x1B[D" /* Left */}) {
    session.Send(key);
  }
  ASSERT_TRUE(session.WaitQuiet());
  EXPECT_EQ(session.ScreenText(), before);
  ExpectColours(session, 4, kBar);
  session.Send(kKeyDown);
  ASSERT_TRUE(session.WaitFor(
      [&] { return session.CellAt(3, 5).background == kBar.background; }));
  session.Send(kKeyUp);
  ASSERT_TRUE(session.WaitFor(
      [&] { return session.CellAt(3, 4).background == kBar.background; }));
  QuitWithYes(session);
}

// Names that carry terminal controls, line feeds, invalid UTF-8, wide and
// combining characters are shown on one row each with the columns aligned,
// and the terminal's state is unchanged.
TEST(HostileNamesTest, ShownOnOneRowWithColumnsAligned) {
  TempDir dir;
  const std::vector<std::string> names = {"a\x1B[2J\x1B]0;owned\x07.bmp",
                                          "b\nline.bmp",
                                          "c\xFF\xFEx.bmp",
                                          "d\xE6\x97\xA5\xE6\x9C\xAC.bmp",
                                          "e\xCC\x81\xCC\x81.bmp",
                                          "f" + std::string(250, 'z') + ".bmp",
                                          "g\x07\x07\x07.bmp",
                                          "h\x1B[?1049l\x1B[?25h.bmp"};
  for (const std::string& name : names) dir.Write(name, "x");
  PtySession session(ProgramIn(dir.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  EXPECT_EQ(session.Bells(), 0);
  EXPECT_EQ(session.Title(), "");
  EXPECT_TRUE(session.AltScreenActive());
  EXPECT_FALSE(session.CursorVisible());
  EXPECT_THAT(session.RowText(2), HasSubstr("Items : 9"));
  for (int row = 4; row <= 12; ++row) {
    SCOPED_TRACE(session.RowText(row));
    EXPECT_EQ(session.CellAt(1, row).text, "║");
    EXPECT_EQ(session.CellAt(50, row).text, "│");
    EXPECT_EQ(session.CellAt(61, row).text, "│");
    EXPECT_EQ(session.CellAt(72, row).text, "│");
    EXPECT_EQ(session.CellAt(80, row).text, "║");
  }
  EXPECT_THAT(session.RowText(13), StartsWith("║     "));
  EXPECT_THAT(session.RowText(20), StartsWith("╚═══"));
  QuitWithYes(session);
  EXPECT_EQ(session.Bells(), 0);
}

TEST(InteractiveStartTest, NeedsATerminal) {
  TempDir dir;
  const std::string command = std::string("'") + MORVANE_BINARY +
                              "' </dev/null >" + dir.Join("out") + " 2>" +
                              dir.Join("err");
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(ReadFile(dir.Join("out")), "");
  const std::string err = ReadFile(dir.Join("err"));
  EXPECT_THAT(err, StartsWith("morvane: "));
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// A terminal type without a terminfo entry: one line, status 2, and the
// terminal as it was.
TEST(InteractiveStartTest, UnknownTerminalType) {
  TempDir dir;
  PtyOptions options = ProgramIn(dir.path());
  options.env.emplace_back("TERM", "no-such-terminal-type");
  PtySession session(options);
  const auto exit = session.WaitExit();
  ASSERT_TRUE(exit);
  EXPECT_TRUE(exit->exited);
  EXPECT_EQ(exit->Status(), 2);
  EXPECT_THAT(session.RowText(1), StartsWith("morvane: "));
  EXPECT_THAT(session.RowText(1), HasSubstr("no-such-terminal-type"));
  // One line only (a leak checker may add its own report below it).
  const std::string screen = session.ScreenText();
  EXPECT_EQ(screen.find("morvane: ", 1), std::string::npos) << screen;
  ExpectRestored(session);
}

TEST_F(TypicalRoadTest, ExitSignalsRestoreTheTerminal) {
  const struct {
    const char* name;
    int signal_number;
    const char* keys;
    int status;
  } kWays[] = {{"SIGTERM", SIGTERM, "", 143},
               {"SIGHUP", SIGHUP, "", 129},
               {"Ctrl+C", 0, "\x03", 130}};
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.name);
    PtySession session(ProgramIn(dir_.path()));
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    session.Send(way.keys);
    if (way.signal_number != 0) session.Signal(way.signal_number);
    const auto exit = session.WaitExit();
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->exited);
    EXPECT_EQ(exit->Status(), way.status);
    ExpectRestored(session);
  }
}

TEST_F(TypicalRoadTest, SuspendResumeAndResize) {
  PtySession session(ProgramIn(dir_.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  session.Send(kKeyDown);
  ASSERT_TRUE(session.WaitQuiet());
  const std::string shown = session.ScreenText();

  session.Send("\x1A");  // Ctrl+Z
  ASSERT_NO_FATAL_FAILURE(ExpectStopAndResume(session, shown));

  session.Resize(70, 20);
  ASSERT_TRUE(session.WaitForText("Morvane needs a terminal of at least"))
      << session.ScreenText();
  session.Resize(80, 25);
  ASSERT_TRUE(session.WaitFor([&] { return session.ScreenText() == shown; }))
      << session.ScreenText();
  session.Send(kKeyDown);
  ASSERT_TRUE(session.WaitFor(
      [&] { return session.CellAt(3, 6).background == kBar.background; }));
  QuitWithYes(session);
}

}  // namespace
}  // namespace morvane::testing
