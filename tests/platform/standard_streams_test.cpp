#include "platform/standard_streams.hpp"

#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace morvane::platform {
namespace {

enum class Stream { kTerminal, kDevNull };

// Runs `body` in a child whose standard input and output are a fresh
// pseudo-terminal or /dev/null, and returns its exit status.
int RunWithStreams(Stream in, Stream out, const std::function<int()>& body) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(in == Stream::kTerminal ? slave : null_fd, STDIN_FILENO);
    dup2(out == Stream::kTerminal ? slave : null_fd, STDOUT_FILENO);
    _exit(body());
  }
  close(slave);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StandardStreamsTest, BothStreamsMustBeTerminals) {
  const struct {
    Stream in, out;
    bool terminals;
  } kCases[] = {
      {Stream::kTerminal, Stream::kTerminal, true},
      {Stream::kDevNull, Stream::kTerminal, false},
      {Stream::kTerminal, Stream::kDevNull, false},
      {Stream::kDevNull, Stream::kDevNull, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << static_cast<int>(c.in) << "/" << static_cast<int>(c.out));
    EXPECT_EQ(RunWithStreams(c.in, c.out,
                             [] { return StandardStreamsAreTerminals(); }),
              c.terminals ? 1 : 0);
  }
}

TEST(StandardStreamsTest, LongTextsArriveWholeThroughASlowReader) {
  // A pipe takes 64 KiB at a time; the rest must follow after partial writes.
  const std::string text = [] {
    std::string t;
    for (int i = 0; t.size() < 1'000'000; ++i) t += std::to_string(i) + "\n";
    return t;
  }();
  for (int target : {STDOUT_FILENO, STDERR_FILENO}) {
    SCOPED_TRACE(target);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      dup2(fds[1], target);
      if (target == STDOUT_FILENO)
        WriteStandardOutput(text);
      else
        WriteStandardError(text);
      _exit(0);
    }
    close(fds[1]);
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
      received.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(received.size(), text.size());
    EXPECT_TRUE(received == text);
  }
}

// Fault: with standard output closed, the next file opened took its number
// and received the output meant for it.
TEST(StandardStreamsTest, ClosedStandardDescriptorsAreTakenByDevNull) {
  const struct {
    const char* name;
    std::vector<int> closed;
  } kCases[] = {
      {"input", {STDIN_FILENO}},
      {"output", {STDOUT_FILENO}},
      {"error", {STDERR_FILENO}},
      {"all three", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const pid_t pid = fork();
    if (pid == 0) {
      // Each check that fails gives its own status.
      for (const int fd : c.closed) close(fd);
      OpenClosedStandardDescriptors();
      for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) _exit(10 + fd);
      }
      const int next = open("/dev/null", O_RDONLY);
      if (next <= STDERR_FILENO) _exit(20);
      // What was closed stays unusable: reads and writes fail as on a
      // closed descriptor, so that a lost output can still be reported.
      for (const int fd : c.closed) {
        char byte = 'x';
        const ssize_t done =
            fd == STDIN_FILENO ? read(fd, &byte, 1) : write(fd, &byte, 1);
        if (done != -1 || errno != EBADF) _exit(30 + fd);
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// Streams that are open are left as they are.
TEST(StandardStreamsTest, OpenStandardDescriptorsAreLeftAlone) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    OpenClosedStandardDescriptors();
    WriteStandardOutput("still the pipe");
    _exit(0);
  }
  close(fds[1]);
  std::string received;
  char buffer[64];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(received, "still the pipe");
}

}  // namespace
}  // namespace morvane::platform
