// A batch converted by several threads: whatever the number of jobs, the
// lines, the files and the status are those of the one-thread run, and an
// exit signal or a closed pipe leaves what the one-thread run would leave.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "run_morvane.hpp"
#include "support/temp_dir.hpp"

namespace morvane::app {
namespace {

using testing::ProgramRun;
using testing::ReadFile;
using testing::RunMorvane;
using testing::TempDir;

// A colour PNG of 256 x 192 whose pixels depend on `seed`.
std::string ColourPng(unsigned seed) {
  constexpr int kWidth = 256, kHeight = 192;
  std::vector<std::uint8_t> rgb(kWidth * kHeight * 3);
  std::uint32_t state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    state = state * 1103515245u + 12345u;
    const std::size_t pixel = i / 3;
    rgb[i] = static_cast<std::uint8_t>((pixel % kWidth) * (i % 3 + 1) +
                                       (state >> 27));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
  std::string png(size, '\0');
  if (png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0,
                                nullptr) == 0) {
    ADD_FAILURE() << image.message;
    return {};
  }
  png.resize(size);
  return png;
}

// Every file in `dir` with its bytes; the directory "sub" as "/".
std::map<std::string, std::string> Contents(const TempDir& dir) {
  std::map<std::string, std::string> found;
  for (const std::string& name : dir.Names()) {
    found[name] = name == "sub" ? "/" : ReadFile(dir.Join(name));
  }
  return found;
}

// The batch of the table: pictures around a bad file, a pair that makes one
// screen file (the second refused), a directory, a missing file, a file
// given twice, and p1.scr, which does not exist until p1.png is converted
// and is then read as a screen file.
void WriteBatch(const TempDir& dir) {
  for (unsigned i = 0; i < 24; ++i) {
    dir.Write("p" + std::to_string(i) + ".png", ColourPng(i));
  }
  dir.Write("bad.png", "\x89PNG\r\n\x1a\n but no more of one");
  dir.Write("a.png", ColourPng(100));
  dir.Write("a.PNG", ColourPng(101));
  dir.MakeDir("sub");
}

std::vector<std::string> BatchArguments(const std::string& jobs) {
  std::vector<std::string> args = {"--colour", "--tap", "--screens", jobs};
  for (int i = 0; i < 12; ++i) args.push_back("p" + std::to_string(i) + ".png");
  for (const char* odd : {"bad.png", "a.png", "a.PNG", "sub", "missing.png",
                          "p1.scr", "p3.png"}) {
    args.emplace_back(odd);
  }
  for (int i = 12; i < 24; ++i)
    args.push_back("p" + std::to_string(i) + ".png");
  return args;
}

ProgramRun RunIn(const TempDir& dir, const std::vector<std::string>& args) {
  return RunMorvane(args, [&dir] { return chdir(dir.path().c_str()) == 0; });
}

// Fault a plain parallel loop has: the lines come as the threads finish,
// both a.png and a.PNG write a.scr, and p1.scr is read before p1.png wrote
// it ("File not found").
TEST(ParallelBatchTest, EveryNumberOfJobsGivesTheOneThreadRun) {
  TempDir serial_dir;
  WriteBatch(serial_dir);
  const ProgramRun serial = RunIn(serial_dir, BatchArguments("--jobs=1"));
  EXPECT_EQ(serial.status, 1);
  // The set does what it is meant to: each odd source has its line.
  EXPECT_NE(serial.err.find("bad.png: "), std::string::npos) << serial.err;
  EXPECT_NE(serial.err.find("a.PNG: refused: its screen file was already "
                            "written from a.png"),
            std::string::npos)
      << serial.err;
  EXPECT_NE(serial.err.find("sub: is a directory"), std::string::npos);
  EXPECT_NE(serial.err.find("missing.png: File not found"), std::string::npos);
  EXPECT_NE(serial.out.find("Saving : p1.scr.png"), std::string::npos);
  const std::map<std::string, std::string> serial_files = Contents(serial_dir);
  ASSERT_TRUE(serial_files.contains("p23.tap"));

  for (const char* jobs : {"--jobs=2", "--jobs=8", "-j8", "--jobs=64"}) {
    SCOPED_TRACE(jobs);
    TempDir dir;
    WriteBatch(dir);
    std::vector<std::string> args = BatchArguments(jobs);
    if (std::string(jobs) == "-j8") {
      args[3] = "-j";
      args.insert(args.begin() + 4, "8");
    }
    const ProgramRun run = RunIn(dir, args);
    EXPECT_EQ(run.status, serial.status);
    EXPECT_EQ(run.out, serial.out);
    EXPECT_EQ(run.err, serial.err);
    EXPECT_TRUE(Contents(dir) == serial_files);
  }
}

// --to-png too: screen files into pictures, one of them too short.
TEST(ParallelBatchTest, ScreenFilesIntoPicturesAreTheOneThreadRunToo) {
  const auto write_screens = [](const TempDir& dir) {
    for (int i = 0; i < 20; ++i) {
      std::string screen(6912, '\0');
      for (std::size_t at = 0; at < screen.size(); ++at) {
        screen[at] = static_cast<char>(
            (at * 31 + static_cast<std::size_t>(i) * 7) >> (at % 5));
      }
      dir.Write("s" + std::to_string(i) + ".scr", screen);
    }
    dir.Write("short.scr", "not a screen");
  };
  std::vector<std::string> args = {"--to-png", "--jobs=1"};
  for (int i = 0; i < 10; ++i) args.push_back("s" + std::to_string(i) + ".scr");
  args.insert(args.end(), {"short.scr", "missing.scr"});
  for (int i = 10; i < 20; ++i)
    args.push_back("s" + std::to_string(i) + ".scr");
  TempDir serial_dir;
  write_screens(serial_dir);
  const ProgramRun serial = RunIn(serial_dir, args);
  EXPECT_EQ(serial.status, 1);
  EXPECT_NE(serial.err.find("short.scr"), std::string::npos) << serial.err;
  ASSERT_NE(serial.out.find("Saving : s19.scr.png"), std::string::npos);
  args[1] = "--jobs=8";
  TempDir dir;
  write_screens(dir);
  const ProgramRun run = RunIn(dir, args);
  EXPECT_EQ(run.status, serial.status);
  EXPECT_EQ(run.out, serial.out);
  EXPECT_EQ(run.err, serial.err);
  EXPECT_TRUE(Contents(dir) == Contents(serial_dir));
}

TEST(ParallelBatchTest, JobsMustBeAWholeNumber) {
  for (const char* jobs : {"--jobs=0", "--jobs=x", "--jobs=", "--jobs=257"}) {
    SCOPED_TRACE(jobs);
    const ProgramRun run = RunMorvane({jobs, "a.png"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("N must be a whole number from 1 to 256"),
              std::string::npos)
        << run.err;
  }
}

// Long names make many lines, so that standard output (a pipe, written a
// block at a time) reaches the reader while the batch goes on.
std::string LongName(int i) {
  char name[64];
  std::snprintf(name, sizeof name, "a_picture_with_a_long_name_%04d.png", i);
  return name;
}

// Runs the batch with standard output into a pipe, sends SIGTERM once
// `saved_lines` "Saving" lines were read (never, when 0) and gives the exit
// status (-1 when killed) and what was read.
int RunUntilSaved(const TempDir& dir, const std::vector<std::string>& args,
                  int saved_lines, std::string& out) {
  int fds[2];
  if (pipe(fds) != 0) return -2;
  std::vector<std::string> copies = {MORVANE_BINARY};
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(copies.size() + 1);
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -2;
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(dir.path().c_str()) != 0) _exit(120);
    dup2(null, STDIN_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(fds[0]);
    execv(argv[0], argv.data());
    _exit(121);
  }
  close(fds[1]);
  int saved = 0;
  bool sent = false;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
    std::size_t at = 0;
    saved = 0;
    while ((at = out.find("Saving : ", at)) != std::string::npos) {
      ++saved;
      ++at;
    }
    if (!sent && saved_lines > 0 && saved >= saved_lines) {
      kill(pid, SIGTERM);
      sent = true;
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Fault a plain parallel loop has: the workers write files of their own, so
// a signal leaves them mid-set, or as temporary files, or the main thread
// waits on and never notices the signal.
TEST(ParallelBatchTest, ASignalMidBatchLeavesOnlyWholeSets) {
  constexpr int kFiles = 80;
  std::vector<std::string> args = {"--colour", "--tap", "--jobs=8"};
  std::vector<std::string> pictures;
  TempDir reference;
  for (int i = 0; i < kFiles; ++i) {
    pictures.push_back(ColourPng(static_cast<unsigned>(i)));
    reference.Write(LongName(i), pictures.back());
    args.push_back(LongName(i));
  }
  std::string reference_out;
  ASSERT_EQ(RunUntilSaved(reference, args, 0, reference_out), 0);
  const std::map<std::string, std::string> whole = Contents(reference);

  int signalled = 0;
  for (int tries = 0; tries < 20; ++tries) {
    // After 2, 5, 8, ... "Saving" lines, each a new moment of the batch.
    const int saved_lines = 2 + 3 * tries;
    SCOPED_TRACE("SIGTERM after " + std::to_string(saved_lines) + " lines");
    TempDir dir;
    for (int i = 0; i < kFiles; ++i) dir.Write(LongName(i), pictures[i]);
    std::string out;
    const int status = RunUntilSaved(dir, args, saved_lines, out);
    // The batch may have ended before the signal came: its last block.
    if (status == 0) {
      EXPECT_EQ(out, reference_out);
      continue;
    }
    EXPECT_EQ(status, 128 + SIGTERM);
    ++signalled;
    EXPECT_EQ(reference_out.compare(0, out.size(), out), 0)
        << "the lines before the signal differ";
    const std::map<std::string, std::string> left = Contents(dir);
    for (const auto& [name, bytes] : left) {
      EXPECT_NE(name[0], '.') << "a temporary file is left: " << name;
      const auto expected = whole.find(name);
      ASSERT_NE(expected, whole.end()) << name;
      EXPECT_TRUE(bytes == expected->second) << name << " is not whole";
    }
    for (int i = 0; i < kFiles; ++i) {
      const std::string stem = LongName(i).substr(0, LongName(i).size() - 4);
      EXPECT_EQ(left.contains(stem + ".scr"), left.contains(stem + ".tap"))
          << stem << " has half a set";
      // A file told as completed is there.
      if (out.find("Saving : " + stem + ".tap\nSuccesfully completed.") !=
          std::string::npos) {
        EXPECT_TRUE(left.contains(stem + ".tap")) << stem;
      }
    }
  }
  EXPECT_GT(signalled, 0) << "every batch ended before its signal";
}

TEST(ParallelBatchTest, AClosedPipeGivesItsStatusWithoutATemporaryFile) {
  for (const char* jobs : {"--jobs=2", "--jobs=8"}) {
    SCOPED_TRACE(jobs);
    TempDir dir;
    std::vector<std::string> args = {"--colour", jobs};
    for (int i = 0; i < 100; ++i) {
      dir.Write(LongName(i), ColourPng(static_cast<unsigned>(i)));
      args.push_back(LongName(i));
    }
    const ProgramRun run = RunMorvane(args, [&dir] {
      int fds[2];
      if (pipe(fds) != 0 || chdir(dir.path().c_str()) != 0) return false;
      close(fds[0]);
      signal(SIGPIPE, SIG_DFL);
      return dup2(fds[1], STDOUT_FILENO) >= 0;
    });
    EXPECT_EQ(run.status, 128 + SIGPIPE);
    for (const std::string& name : dir.Names()) {
      EXPECT_NE(name[0], '.') << "a temporary file is left: " << name;
    }
  }
}

}  // namespace
}  // namespace morvane::app
