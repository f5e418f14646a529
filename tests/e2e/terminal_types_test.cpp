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

}  // namespace
}  // namespace morvane::testing
