// The real program on the terminal types it meets, end to end: the types it
// must refuse, keys that no description lists, a terminal too small for the
// screen, wide characters overdrawn, and the farewell on the normal screen.
#include <string>
#include <vector>

#include "e2e/session_checks.hpp"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace morvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A type the program cannot draw on is refused before anything is drawn or
// converted: one line, status 2, the terminal as it was.
TEST(TerminalTypes, TypesWithoutCursorAddressingAreRefused) {
  const struct {
    const char* term;
    const char* line;
  } kCases[] = {
      {"dumb", "morvane: cannot use the terminal type \"dumb\""},
      {"no-such-terminal-type",
       "morvane: cannot use the terminal type \"no-such-terminal-type\""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.term);
    TempDir dir;
    dir.Write("PIC.BMP", MakeSampleBitmap(1));
    PtyOptions options = ProgramIn(dir.path());
    options.env.emplace_back("TERM", c.term);
    PtySession session(options);
    const auto exit = session.WaitExit();
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->exited);
    EXPECT_EQ(exit->Status(), 2);
    EXPECT_THAT(session.RowText(1), ::testing::StartsWith(c.line));
    EXPECT_EQ(session.RowText(2).find_first_not_of(' '), std::string::npos)
        << session.ScreenText();
    ExpectRestored(session);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"PIC.BMP"});
  }
}

// Modified cursor keys and other sequences a terminal description does not
// list do nothing in the list; above all, none opens the quit question.
TEST(TerminalTypes, UnlistedKeysNeverActAsEsc) {
  const char* const kSequences[] = {
      "\x1B[1;5B",  "\x1B[1;2C", "\x1B[1;5D", "\x1B[1;2A",
      "\x1B[1;5H",  "\x1B[1;5F", "\x1B[6;5~", "\x1B[5;2~",
      "\x1B[15;2~", "\x1B[1;5P", "\x1B[200~", "\x1BOZ",
  };
  for (const char* term : {"screen", "linux", "xterm-256color"}) {
    SCOPED_TRACE(term);
    TempDir dir;
    dir.Write("A.BMP", MakeSampleBitmap(1));
    dir.Write("B.BMP", MakeSampleBitmap(2));
    PtyOptions options = ProgramIn(dir.path());
    options.env.emplace_back("TERM", term);
    PtySession session(options);
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    const std::string list = session.ScreenText();
    for (const char* sequence : kSequences) {
      SCOPED_TRACE(::testing::PrintToString(std::string(sequence)));
      session.Send(sequence);
      ASSERT_TRUE(session.WaitQuiet());
      EXPECT_EQ(session.ScreenText(), list);
    }
    QuitNormally(session);
  }
}

// At 70 columns the user sees only the notice: End and Enter must not
// convert a file nobody can see, and the resize shows the list as it was.
TEST(TerminalTypes, KeysDoNothingWhileTheTerminalIsTooSmall) {
  TempDir dir;
  dir.Write("A.BMP", MakeSampleBitmap(1));
  dir.Write("B.BMP", MakeSampleBitmap(2));
  PtySession session(ProgramIn(dir.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  const std::string list = session.ScreenText();
  session.Resize(70, 25);
  ASSERT_TRUE(Shows(session, "this one is 70 x 25."));
  session.Send(std::string(kKeyEnd) + kKeyInsert + kKeyEnter);
  ASSERT_TRUE(session.WaitQuiet());
  session.Resize(80, 25);
  ASSERT_TRUE(session.WaitFor([&] { return session.ScreenText() == list; }))
      << session.ScreenText();
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"A.BMP", "B.BMP"}));
  QuitNormally(session);
}

}  // namespace
}  // namespace morvane::testing
