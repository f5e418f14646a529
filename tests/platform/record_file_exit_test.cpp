// An exit signal that arrives while a new file is written: the program must
// end without putting the file in place, so the old target stays and no
// temporary file is left.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/record_file.hpp"
#include "platform/signals.hpp"
#include "support/temp_dir.hpp"
#include "text/io_status.hpp"

namespace morvane::platform {
namespace {

using testing::ReadFile;
using testing::TempDir;

class RecordFileExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallSignalHandlers();
    ResetSignalState();
  }
  void TearDown() override { ResetSignalState(); }
};

// Fault: the check for an exit signal was only made between files, so a
// signal during the write still replaced the target. Each signal is noticed
// before the rename now.
TEST_F(RecordFileExitTest, ASignalDuringTheWriteKeepsTheOldTarget) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    ResetSignalState();
    TempDir dir;
    const std::string target = dir.Write("pic.scr", "old screen");
    text::IoStatus io;
    {
      RecordFile file(io);
      file.AssignFileName(target);
      file.CreateRecordFile(6144);
      const std::vector<std::uint8_t> record(6144, 0x5A);
      file.WriteRecord(record);
      std::raise(signal_number);
      try {
        file.CloseRecordFile();
        ADD_FAILURE() << "the file was closed despite the signal";
      } catch (const ExitRequested& exit) {
        EXPECT_EQ(exit.exit_status(), 128 + signal_number);
      }
    }
    EXPECT_FALSE(io.Pending());
    EXPECT_EQ(ReadFile(target), "old screen");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"pic.scr"});
  }
}

}  // namespace
}  // namespace morvane::platform
