// The command line writing into a pipe whose reader has gone, as in
// `morvane *.bmp | head`: the program must end without leaving a temporary
// file, whatever line the failed write belongs to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "support/test_bitmaps.hpp"

namespace morvane::app {
namespace {

using testing::AsText;
using testing::AsymmetricPicture;
using testing::MakeBitmap;
using testing::ReadFile;
using testing::ScreenOfPicture;
using testing::TempDir;

std::string Name(int index, const char* ext) {
  char name[24];
  std::snprintf(name, sizeof name, "p%04d%s", index, ext);
  return name;
}

// Fault: SIGPIPE killed the program at the first write into the closed pipe.
// Standard output is written in blocks of 4096 bytes, and each file here
// prints 70 bytes, so with 100 files the first block is written in the 59th
// file's "Saving : " line, while its new .scr is still a temporary file,
// which was left behind. SIGPIPE now ends the program as the exit signals do.
//
// Fault: with 3 files the closed pipe was first met at the final flush of
// standard output, and the run ended with status 1 and "standard output:
// write error" instead: the signal came after the last file's check. It is
// 141 there too, every file converted.
TEST(CommandLinePipeTest, AClosedPipeEndsTheRunWithoutATemporaryFile) {
  for (const int files : {3, 100}) {
    SCOPED_TRACE(std::to_string(files) + " files");
    TempDir dir, capture;
    const std::string bitmap = AsText(MakeBitmap(AsymmetricPicture()));
    std::vector<std::string> args = {MORVANE_BINARY};
    for (int i = 0; i < files; ++i) {
      dir.Write(Name(i, ".bmp"), bitmap);
      args.push_back(Name(i, ".bmp"));
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string err_path = capture.Join("err");

    // The reader is gone before the program starts.
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    close(pipe_fds[0]);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int null = open("/dev/null", O_RDWR);
      const int err = open(err_path.c_str(), O_WRONLY | O_CREAT, 0644);
      if (null < 0 || err < 0 || chdir(dir.path().c_str()) != 0) _exit(120);
      dup2(null, STDIN_FILENO);
      dup2(pipe_fds[1], STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      signal(SIGPIPE, SIG_DFL);
      execv(argv[0], argv.data());
      _exit(121);
    }
    close(pipe_fds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGPIPE);
    EXPECT_EQ(ReadFile(err_path), "");

    const spectrum::ScreenImage screen = ScreenOfPicture(AsymmetricPicture());
    int converted = 0;
    for (const std::string& name : dir.Names()) {
      EXPECT_FALSE(name.starts_with(".")) << name;
      if (name.ends_with(".scr")) {
        ++converted;
        EXPECT_EQ(ReadFile(dir.Join(name)), AsText(screen)) << name;
      }
    }
    if (files == 3) {
      EXPECT_EQ(converted, files) << "the completed files must stay";
    } else {
      EXPECT_LT(converted, files) << "the run went on without its reader";
    }
  }
}

}  // namespace
}  // namespace morvane::app
