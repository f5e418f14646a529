// The command line's progress line through a real terminal: drawn on a
// terminal's standard error and erased at the end, fitted to the width,
// and never on a pipe or under TERM=dumb.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_morvane.hpp"
#include "e2e/session_checks.hpp"
#include "support/pty_harness.hpp"
#include "support/sample_bitmap.hpp"
#include "support/temp_dir.hpp"

namespace morvane::testing {
namespace {

constexpr int kFiles = 40;

// kFiles bitmaps, the last with a name longer than any line.
std::vector<std::string> PutFiles(const TempDir& dir) {
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = "f" + std::to_string(i) + ".bmp";
    if (i == kFiles - 1) name = std::string(150, 'l') + ".bmp";
    dir.Write(name, MakeSampleBitmap(static_cast<unsigned>(i)));
    names.push_back(name);
  }
  return names;
}

// Every line the program drew, "\r" ending a drawing as "\n" ends a line.
std::vector<std::string> Drawings(const std::string& output) {
  std::vector<std::string> drawings;
  std::string current;
  for (const char c : output) {
    if (c == '\r' || c == '\n') {
      if (!current.empty()) drawings.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) drawings.push_back(current);
  return drawings;
}

TEST(ProgressTest, AQuietBatchOnATerminalShowsTheLineAndErasesIt) {
  for (const int columns : {80, 40}) {
    SCOPED_TRACE(columns);
    TempDir dir;
    PtyOptions options = ProgramIn(dir.path(), columns, 10);
    options.argv.push_back("--quiet");
    options.argv.push_back("--progress=auto");
    for (const std::string& name : PutFiles(dir)) options.argv.push_back(name);
    PtySession session(options);
    const std::optional<PtyExit> exit = session.WaitExit();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->Status(), 0);
    // It was drawn: the count first, within the width.
    bool drawn = false;
    for (const std::string& drawing : Drawings(session.Output())) {
      if (drawing.find_first_not_of(' ') == std::string::npos) continue;
      EXPECT_TRUE(drawing.find("/40 ") != std::string::npos) << drawing;
      EXPECT_LT(static_cast<int>(drawing.size()), columns) << drawing;
      drawn = true;
    }
    EXPECT_TRUE(drawn) << session.Output();
    // And nothing of it is left.
    EXPECT_EQ(session.ScreenText().find("/40"), std::string::npos)
        << session.ScreenText();
  }
}

TEST(ProgressTest, NoLineUnlessAskedForAndATerminalShowsItAlone) {
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::optional<std::string> term;
  };
  const std::vector<Case> kCases = {
      {"no option", {"--quiet"}, "xterm-256color"},
      {"TERM=dumb", {"--quiet", "--progress=auto"}, "dumb"},
      {"no TERM", {"--quiet", "--progress=auto"}, std::nullopt},
      {"--no-progress",
       {"--progress=auto", "--quiet", "--no-progress"},
       "xterm-256color"},
      {"the lines of standard output on the terminal",
       {"--progress=auto"},
       "xterm-256color"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    PtyOptions options = ProgramIn(dir.path());
    options.env.emplace_back("TERM", c.term);
    for (const std::string& arg : c.args) options.argv.push_back(arg);
    for (const std::string& name : PutFiles(dir)) options.argv.push_back(name);
    PtySession session(options);
    const std::optional<PtyExit> exit = session.WaitExit();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->Status(), 0);
    EXPECT_EQ(session.Output().find("/40"), std::string::npos)
        << session.Output();
  }
}

// A pipe never gets it, not even with --progress=auto; --progress forces it
// there.
TEST(ProgressTest, APipeGetsTheLineOnlyWhenAskedFor) {
  TempDir dir;
  std::vector<std::string> args = {"--quiet"};
  for (const std::string& name : PutFiles(dir)) args.push_back(dir.Join(name));
  const ProgramRun quiet = RunMorvane(args);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "");
  args.push_back("--progress=auto");
  const ProgramRun automatic = RunMorvane(args);
  EXPECT_EQ(automatic.status, 0);
  EXPECT_EQ(automatic.err, "");
  args.back() = "--progress";
  const ProgramRun forced = RunMorvane(args);
  EXPECT_EQ(forced.status, 0);
  EXPECT_NE(forced.err.find("0/40 ["), std::string::npos) << forced.err;
  EXPECT_TRUE(forced.err.ends_with("\r")) << forced.err;
}

}  // namespace
}  // namespace morvane::testing
