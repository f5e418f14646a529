// The real binary under Valgrind's memcheck: the typical interactive road in
// a pseudo-terminal, and a command-line run with every kind of outcome. Any
// invalid read or write, use of uninitialised memory, bad free or leak of
// Morvane's own memory fails the test; ncurses' data kept until exit is
// suppressed (tests/valgrind.supp).
#include <chrono>
#include <string>
#include <vector>

#include "e2e/session_checks.hpp"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace morvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A program under memcheck runs many times slower, and CI runs other tests
// beside it.
constexpr std::chrono::milliseconds kSlow{90'000};

// The status memcheck ends with when it found an error.
constexpr int kMemcheckErrorStatus = 99;

class MemcheckTest : public TypicalTreeTest {
 protected:
  // Runs morvane with `args` under memcheck, its report in a file of its own.
  PtyOptions UnderMemcheck(const std::vector<std::string>& args) const {
    PtyOptions options;
    options.argv = {MORVANE_VALGRIND,
                    "--tool=memcheck",
                    "--error-exitcode=" + std::to_string(kMemcheckErrorStatus),
                    "--leak-check=full",
                    "--show-leak-kinds=definite,indirect,possible",
                    "--errors-for-leak-kinds=definite,indirect",
                    "--track-origins=yes",
                    "--suppressions=" MORVANE_SOURCE_DIR "/tests/valgrind.supp",
                    "--log-file=" + logs_.Join("memcheck.%p.log"),
                    MORVANE_BINARY};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.working_directory = dir_.path();
    return options;
  }

  // Every report memcheck wrote, one per process.
  std::string Reports() const {
    std::string text;
    for (const std::string& name : logs_.Names()) {
      text += ReadFile(logs_.Join(name));
    }
    return text;
  }

  void ExpectCleanReport() const {
    const std::string reports = Reports();
    ASSERT_THAT(reports, HasSubstr("ERROR SUMMARY: "));
    EXPECT_THAT(reports, HasSubstr("ERROR SUMMARY: 0 errors from 0 contexts"))
        << reports;
    // The loss records that would stand behind a non-zero summary.
    EXPECT_THAT(reports, ::testing::Not(HasSubstr("are definitely lost")))
        << reports;
    EXPECT_THAT(reports, ::testing::Not(HasSubstr("are indirectly lost")))
        << reports;
  }

  // As the shared Shows, at memcheck's pace and with its reports on failure.
  ::testing::AssertionResult Shows(PtySession& session,
                                   const std::string& text) const {
    if (session.WaitForText(text, kSlow) &&
        session.WaitQuiet(std::chrono::milliseconds{500}, kSlow)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no \"" << text << "\" on\n"
                                         << session.ScreenText() << Reports();
  }

  // Esc, then Yes to the quit question: the program ends with status 0, and
  // memcheck did not end it with its error status.
  void QuitWithYes(PtySession& session) const {
    session.Send(kKeyEsc);
    ASSERT_TRUE(Shows(session, "Do you want to quit this program ?"));
    session.Send(kKeyRight);
    session.Send(kKeyEnter);
    const auto exit = session.WaitExit(kSlow);
    ASSERT_TRUE(exit) << "the program did not end\n" << session.ScreenText();
    EXPECT_TRUE(exit->exited);
    EXPECT_NE(exit->Status(), kMemcheckErrorStatus) << Reports();
    EXPECT_EQ(exit->Status(), 0);
  }

  TempDir logs_;
};

// OLD, A.BMP and B.BMP; Insert twice on A.BMP, Enter: both converted; Esc,
// Yes: the farewell and status 0.
TEST_F(MemcheckTest, TypicalRoadIsClean) {
  PtySession session(UnderMemcheck({}));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  EXPECT_THAT(session.RowText(6), StartsWith("║ A.BMP "));
  session.Send(kKeyDown);
  session.Send(kKeyDown);
  session.Send(kKeyInsert);
  session.Send(kKeyInsert);
  ASSERT_TRUE(Shows(session, "Selected : 2"));
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Succesfully completed."));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  EXPECT_EQ(ReadFile(dir_.Join("A.scr")), ExpectedScreenFile(a_));
  EXPECT_EQ(ReadFile(dir_.Join("B.scr")), ExpectedScreenFile(b_));
  ASSERT_NO_FATAL_FAILURE(QuitWithYes(session));
  EXPECT_THAT(session.ScreenText(), HasSubstr("Program pro konverzi"));
  ExpectCleanReport();
}

// Names that exercise decoding, widths and cutting: controls, broken UTF-8,
// combining and wide characters, 255 bytes; the last one converted.
TEST_F(MemcheckTest, HostileNamesAreClean) {
  const std::string wide_name = [] {
    std::string name;
    for (int i = 0; i < 83; ++i) name += "\u65E5";
    return name + "xy.bmp";
  }();
  for (const std::string& name :
       {std::string("t\x1B]0;x\x07\n.bmp"), std::string("i\xFF\xC0\xAF.bmp"),
        std::string("e\xCC\x81\xCC\x81.bmp"), wide_name}) {
    dir_.Write(name, MakeSampleBitmap(5));
  }
  PtySession session(UnderMemcheck({}));
  ASSERT_TRUE(Shows(session, "Items : 8 "));
  session.Send(kKeyEnd);  // the 255-byte name sorts last
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Succesfully completed."));
  EXPECT_EQ(
      ReadFile(dir_.Join(wide_name.substr(0, wide_name.size() - 4) + ".scr")),
      ExpectedScreenFile(MakeSampleBitmap(5)));
  ASSERT_NO_FATAL_FAILURE(QuitWithYes(session));
  ExpectCleanReport();
}

// Converted, rejected and missing files in one command-line call.
TEST_F(MemcheckTest, CommandLineIsClean) {
  dir_.Write("NOT.BMP", "not a bitmap");
  PtySession session(
      UnderMemcheck({"A.BMP", "B.BMP", "NOT.BMP", "MISSING.BMP"}));
  const auto exit = session.WaitExit(kSlow);
  ASSERT_TRUE(exit) << "the program did not end\n" << session.ScreenText();
  EXPECT_TRUE(exit->exited);
  EXPECT_NE(exit->Status(), kMemcheckErrorStatus) << Reports();
  EXPECT_EQ(exit->Status(), 1) << session.ScreenText();
  EXPECT_EQ(ReadFile(dir_.Join("A.scr")), ExpectedScreenFile(a_));
  EXPECT_EQ(ReadFile(dir_.Join("B.scr")), ExpectedScreenFile(b_));
  const std::string screen = session.ScreenText();
  EXPECT_THAT(screen, HasSubstr("The source file is not 256x192 monochrome."));
  EXPECT_THAT(screen, HasSubstr("MISSING.BMP"));
  ExpectCleanReport();
}

}  // namespace
}  // namespace morvane::testing
