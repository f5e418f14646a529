// The command line started with standard input, output or error closed, as
// `morvane *.bmp >&-` does: every screen file is the picture and nothing
// else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "run_morvane.hpp"
#include "support/sample_bitmap.hpp"
#include "support/temp_dir.hpp"

namespace morvane::app {
namespace {

using testing::ExpectedScreenFile;
using testing::MakeSampleBitmap;
using testing::ReadFile;
using testing::RunMorvane;
using testing::TempDir;

// Enough files for the progress lines to fill the standard output's buffer
// more than once during the run.
constexpr int kFileCount = 150;

std::string FileName(int index, const char* ext) {
  char name[16];
  std::snprintf(name, sizeof name, "p%03d%s", index, ext);
  return name;
}

std::string ProgressLines(const TempDir& dir) {
  std::string lines;
  for (int i = 0; i < kFileCount; ++i) {
    lines += "File : " + dir.Join(FileName(i, ".bmp")) +
             "\nConverting\nSaving : " + dir.Join(FileName(i, ".scr")) +
             "\nSuccesfully completed.\n";
  }
  return lines;
}

// Fault: with standard output closed the first file the run opened took
// descriptor 1, and the buffered progress lines were flushed into a
// temporary .scr that was then put in place: 8,192 bytes of text before the
// picture. A closed standard output is now /dev/null opened for reading, so
// the lines are lost as they would be on the closed descriptor, and said so.
TEST(ClosedStreamsTest, EveryScreenFileIsThePictureWhateverStreamIsClosed) {
  const struct {
    const char* name;
    std::vector<int> closed;
    int status;
    bool progress_written;
    const char* err;
  } kCases[] = {
      {"standard output",
       {STDOUT_FILENO},
       1,
       false,
       "morvane: standard output: write error\n"},
      {"standard error", {STDERR_FILENO}, 0, true, ""},
      {"standard output and error",
       {STDOUT_FILENO, STDERR_FILENO},
       1,
       false,
       ""},
      {"standard input", {STDIN_FILENO}, 0, true, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> args;
    for (int i = 0; i < kFileCount; ++i) {
      args.push_back(dir.Write(FileName(i, ".bmp"),
                               MakeSampleBitmap(static_cast<unsigned>(i))));
    }
    const testing::ProgramRun run = RunMorvane(args, [&c] {
      for (const int fd : c.closed) close(fd);
      return true;
    });
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.progress_written ? ProgressLines(dir) : "");
    EXPECT_EQ(run.err, c.err);
    for (int i = 0; i < kFileCount; ++i) {
      const std::string screen = ReadFile(dir.Join(FileName(i, ".scr")));
      ASSERT_EQ(screen.size(), 6144u) << FileName(i, ".scr");
      EXPECT_EQ(screen,
                ExpectedScreenFile(MakeSampleBitmap(static_cast<unsigned>(i))))
          << FileName(i, ".scr");
    }
    EXPECT_EQ(dir.Names().size(), 2u * kFileCount);
  }
}

}  // namespace
}  // namespace morvane::app
