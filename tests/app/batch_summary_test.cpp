/*
 * Checks the wording of the batch summary line and its place in a run's output. The first test
 * calls SummaryLine directly; the second runs whole command lines in one temporary directory and
 * compares the exit status, the full standard error and whether standard output is empty. Since
 * standard error is matched exactly, an extra, missing or misplaced line fails the case.
 */
#include "app/batch_summary.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/in_process_run.hpp"
#include "support/sample_bitmap.hpp"
#include "support/temp_dir.hpp"

namespace morvane::app {
namespace {

using testing::Result;
using testing::RunInProcess;
using testing::TempDir;

// The three counts differ, so two swapped fields would show; counts of zero are still printed.
TEST(BatchSummaryTest, TheLineGivesEveryCount) {
  EXPECT_EQ(SummaryLine({.converted = 998, .skipped = 1, .failed = 2}),
            "morvane: 998 converted, 1 skipped, 2 failed\n");
  EXPECT_EQ(SummaryLine({}), "morvane: 0 converted, 0 skipped, 0 failed\n");
}

// --summary after batches of each kind: the line comes last on standard
// error, after every problem's line, whatever else is or is not printed.
TEST(BatchSummaryTest, SummaryEndsTheBatchOnStandardError) {
  TempDir dir;
  // Lets the cases use bare file names, which the expected messages repeat without a directory.
  // Declared after dir, it is destroyed first.
  testing::CurrentDirectory here(dir.path());
  dir.Write("a.bmp", testing::MakeSampleBitmap(1));
  dir.Write("b.bmp", testing::MakeSampleBitmap(2));
  dir.Write("bad.bmp", "not a bitmap");
  dir.Write("screen.scr", std::string(6912, '\x38'));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
    bool out_empty;
  };
  // The status is 0 when nothing failed, 1 when a file failed even though others were converted,
  // and 2 for a usage error, which prints no summary because no batch ran.
  const std::vector<Case> kCases = {
      {{"--summary", "a.bmp", "b.bmp"},
       0,
       "morvane: 2 converted, 0 skipped, 0 failed\n",
       false},
      {{"--summary", "a.bmp", "missing.bmp", "b.bmp"},
       1,
       "morvane: missing.bmp: File not found\n"
       "morvane: 2 converted, 0 skipped, 1 failed\n",
       false},
      // A rejected file's lines are on standard output; it is a failure.
      {{"a.bmp", "bad.bmp", "--summary"},
       1,
       "morvane: 1 converted, 0 skipped, 1 failed\n",
       false},
      {{"--quiet", "--summary", "a.bmp", "b.bmp"},
       0,
       "morvane: 2 converted, 0 skipped, 0 failed\n",
       true},
      {{"--summary", "a.bmp"},
       0,
       "morvane: 1 converted, 0 skipped, 0 failed\n",
       false},
      {{"--to-png", "--summary", "--quiet", "screen.scr", "a.bmp"},
       1,
       "morvane: a.bmp: not a screen file (6144, 6912 or 7040 bytes)\n"
       "morvane: 1 converted, 0 skipped, 1 failed\n",
       true},
      {{"--summary"},
       2,
       "morvane: no FILE to convert\n"
       "Try 'morvane --help' for more information.\n",
       true},
  };
  for (const Case& c : kCases) {
    std::string args;
    for (const std::string& arg : c.args) args += arg + " ";
    // Names the failing case by its arguments, since the cases share one loop.
    SCOPED_TRACE(args);
    const Result result = RunInProcess(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out.empty(), c.out_empty) << result.out;
  }
}

}  // namespace
}  // namespace morvane::app
