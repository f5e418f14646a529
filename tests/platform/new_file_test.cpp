#include "platform/new_file.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/signals.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace morvane::platform {
namespace {

using testing::ReadFile;
using testing::TempDir;

std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t value) {
  return std::vector<std::uint8_t>(size, value);
}

// A source's two new files, "a.scr" of 6144 bytes and "a.tap" of
// `tape_size`, written over old ones and put in place together.
void WriteBoth(const TempDir& dir, text::IoStatus& io, std::size_t tape_size) {
  std::vector<NewFile> files;
  files.emplace_back(io).Create(dir.Join("a.scr"));
  files.emplace_back(io).Create(dir.Join("a.tap"));
  files[0].Write(Bytes(6144, 's'));
  files[1].Write(Bytes(tape_size, 't'));
  PutInPlaceTogether(files, io);
}

class NewFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallSignalHandlers();
    ResetSignalState();
    dir_.Write("a.scr", "old screen");
    dir_.Write("a.tap", "old tape");
  }
  void TearDown() override { ResetSignalState(); }

  TempDir dir_;
};

TEST_F(NewFileTest, PutsEveryFileInPlaceTogether) {
  text::IoStatus io;
  WriteBoth(dir_, io, 100);
  EXPECT_FALSE(io.Pending()) << io.Code();
  EXPECT_EQ(ReadFile(dir_.Join("a.scr")), std::string(6144, 's'));
  EXPECT_EQ(ReadFile(dir_.Join("a.tap")), std::string(100, 't'));
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"a.scr", "a.tap"}));
}

// The second file fails (a file-size limit the first passes): the first,
// complete, is not put in place either.
TEST_F(NewFileTest, AFileThatCannotBeWrittenKeepsEveryOldFile) {
  const int status = testing::RunInChild([this] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{6500, 6500};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 250;
    text::IoStatus io;
    WriteBoth(dir_, io, 7000);
    return io.Path() == dir_.Join("a.tap") ? static_cast<int>(io.Code()) : 251;
  });
  EXPECT_EQ(status, text::kIoDiskFull);
  EXPECT_EQ(ReadFile(dir_.Join("a.scr")), "old screen");
  EXPECT_EQ(ReadFile(dir_.Join("a.tap")), "old tape");
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"a.scr", "a.tap"}));
}

// An exit signal received while the files were written ends the program
// before the first rename; unwinding removes every temporary file.
TEST_F(NewFileTest, AnExitSignalBeforeTheRenamesKeepsEveryOldFile) {
  text::IoStatus io;
  std::raise(SIGTERM);
  EXPECT_THROW(WriteBoth(dir_, io, 100), ExitRequested);
  EXPECT_FALSE(io.Pending());
  EXPECT_EQ(ReadFile(dir_.Join("a.scr")), "old screen");
  EXPECT_EQ(ReadFile(dir_.Join("a.tap")), "old tape");
  EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"a.scr", "a.tap"}));
}

}  // namespace
}  // namespace morvane::platform
