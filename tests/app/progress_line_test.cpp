#include "app/progress_line.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "text/display_text.hpp"

namespace morvane::app {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// What a terminal shows of a line drawn with "\r" and spaces: each "\r"
// goes back to the start, each character overwrites the one under it.
std::string Shown(const std::string& bytes) {
  std::string line;
  std::size_t column = 0;
  for (const char c : bytes) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      line.clear();
      column = 0;
    } else {
      if (column < line.size()) {
        line[column] = c;
      } else {
        line += c;
      }
      ++column;
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

TEST(ProgressLineTest, TheTextFitsItsWidthCuttingTheNameFirst) {
  const std::string long_name(200, 'n');
  struct Case {
    std::size_t done, total;
    std::string name;
    milliseconds elapsed;
    int width;
    std::string text;
  };
  const std::vector<Case> kCases = {
      {0, 4, "a.bmp", milliseconds(0), 79,
       "0/4 [....................] a.bmp" + std::string(32, ' ') +
           " 0:00 left -:--"},
      {1, 4, "a.bmp", milliseconds(3'000), 39,
       "1/4 [##.......] a.bmp    0:03 left 0:09"},
      {4, 4, long_name, milliseconds(61'000), 39,
       "4/4 [#########] nnnnnnnn 1:01 left 0:00"},
      // Too narrow for the bar and the name: the count and the times.
      {2, 4, "a.bmp", milliseconds(2'000), 20, "2/4 0:02 left 0:02"},
      {2, 4, "a.bmp", milliseconds(2'000), 10, "2/4 0:02 l"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.width);
    const std::string text =
        ProgressText(c.done, c.total, c.name, c.elapsed, c.width);
    EXPECT_EQ(text, c.text);
    EXPECT_LE(text::CellWidth(text), c.width);
  }
}

// A fake clock the test moves: the line is redrawn at most every
// kProgressInterval, a problem's line erases it first, and the end erases
// it.
TEST(ProgressLineTest, RedrawsAtMostTenTimesASecondAndErasesItself) {
  Clock::time_point now{};
  std::ostringstream err;
  {
    ProgressLine line(
        err, [] { return 40; }, [&now] { return now; });
    line.Starting("a.bmp", 0, 3);
    EXPECT_EQ(Shown(err.str()), "0/3 [.........] a.bmp    0:00 left -:--");
    const std::size_t drawn = err.str().size();
    now += milliseconds(50);
    line.Finished(true);
    line.Starting("b.bmp", 1, 3);
    EXPECT_EQ(err.str().size(), drawn) << "redrawn within the interval";
    now += milliseconds(60);
    line.Finished(true);
    EXPECT_EQ(Shown(err.str()), "2/3 [######...] b.bmp    0:00 left 0:00");
    // A problem's line stands whole, on a line of its own.
    err << "morvane: c.bmp: File not found\n";
    EXPECT_TRUE(err.str().ends_with(std::string(39, ' ') +
                                    "\rmorvane: c.bmp: File not found\n"));
    // Drawn again at once after it.
    line.Starting("c.bmp", 2, 3);
    EXPECT_EQ(Shown(err.str()), "2/3 [######...] c.bmp    0:00 left 0:00");
    line.Finished(false);
    line.Ended();
    EXPECT_EQ(Shown(err.str()), "");
    EXPECT_TRUE(err.str().ends_with("\r"));
  }
  // The stream writes as it did before.
  err << "after";
  EXPECT_TRUE(err.str().ends_with("\rafter"));
}

TEST(ProgressLineTest, ShownOnATerminalThatIsNotDumbOrWhenForced) {
  using Progress = options::ProgramArguments::Progress;
  struct Case {
    Progress progress;
    bool quiet;
    platform::ErrorTerminal terminal;
    bool shown;
  };
  const platform::ErrorTerminal kErrorOnly{true, false, false};
  const platform::ErrorTerminal kBoth{true, true, false};
  const platform::ErrorTerminal kPipes{false, false, false};
  const platform::ErrorTerminal kDumb{true, false, true};
  const std::vector<Case> kCases = {
      {Progress::kAuto, false, kErrorOnly, true},
      {Progress::kAuto, false, kBoth, false},
      {Progress::kAuto, true, kBoth, true},
      {Progress::kAuto, true, kPipes, false},
      {Progress::kAuto, true, kDumb, false},
      {Progress::kOn, false, kPipes, true},
      {Progress::kOn, false, kDumb, true},
      {Progress::kOff, true, kErrorOnly, false},
  };
  for (std::size_t i = 0; i < kCases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = kCases[i];
    EXPECT_EQ(ShowsProgress(c.progress, c.quiet, c.terminal), c.shown);
  }
}

}  // namespace
}  // namespace morvane::app
