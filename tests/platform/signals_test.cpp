#include "platform/signals.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace morvane::platform {
namespace {

class SignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallSignalHandlers();
    ResetSignalState();
  }
  void TearDown() override { ResetSignalState(); }
};

// Runs `body` in a child process and returns its exit status, so that a
// test can change process-wide settings (limits, dispositions) safely.
int RunInChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Fault: only SIGINT, SIGTERM, SIGHUP and SIGPIPE were caught; every other
// signal whose default action ends the process killed it on the spot.
TEST_F(SignalsTest, EachExitSignalIsRecordedAndThrownWithItsExitStatus) {
  struct Case {
    int signal_number;
    int exit_status;
  };
  std::vector<Case> cases = {
      {SIGINT, 130},    {SIGTERM, 143}, {SIGHUP, 129},  {SIGPIPE, 141},
      {SIGUSR1, 138},   {SIGUSR2, 140}, {SIGALRM, 142}, {SIGVTALRM, 154},
      {SIGPROF, 155},   {SIGXCPU, 152}, {SIGPOLL, 157}, {SIGPWR, 158},
      {SIGSTKFLT, 144},
  };
  for (int rt = SIGRTMIN; rt <= SIGRTMAX; ++rt) cases.push_back({rt, 128 + rt});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal_number);
    ResetSignalState();
    EXPECT_NO_THROW(ThrowIfExitRequested());
    raise(c.signal_number);
    EXPECT_EQ(PendingExitSignal(), c.signal_number);
    try {
      ThrowIfExitRequested();
      ADD_FAILURE() << "no ExitRequested thrown";
    } catch (const ExitRequested& e) {
      EXPECT_EQ(e.signal_number(), c.signal_number);
      EXPECT_EQ(e.exit_status(), c.exit_status);
    }
  }
}

TEST_F(SignalsTest, TheFirstExitSignalIsKept) {
  raise(SIGTERM);
  raise(SIGINT);
  raise(SIGHUP);
  EXPECT_EQ(PendingExitSignal(), SIGTERM);
  ResetSignalState();
  EXPECT_EQ(PendingExitSignal(), 0);
}

TEST_F(SignalsTest, ResizeIsTakenOncePerSignal) {
  EXPECT_FALSE(TakeResize());
  raise(SIGWINCH);
  EXPECT_TRUE(TakeResize());
  EXPECT_FALSE(TakeResize());
  EXPECT_EQ(PendingExitSignal(), 0);
}

TEST_F(SignalsTest, FileSizeLimitGivesEfbigInsteadOfKillingTheProcess) {
  const int status = RunInChild([] {
    const rlimit limit{1, 1};
    setrlimit(RLIMIT_FSIZE, &limit);
    char name[] = "/tmp/morvane_fsize_XXXXXX";
    const int fd = mkstemp(name);
    unlink(name);
    if (fd < 0) return 3;
    const ssize_t written = write(fd, "ab", 2);
    const bool first_byte_only = written == 1;
    const ssize_t more = write(fd, "c", 1);
    return first_byte_only && more == -1 && errno == EFBIG ? 0 : 4;
  });
  EXPECT_EQ(status, 0);
}

// A file-size limit is an error of the write, not an exit; the signals that
// dump core are left to the terminal's crash restore and their own action.
TEST_F(SignalsTest, OnlyTerminatingSignalsAreExitSignals) {
  for (const int signal_number : {SIGXFSZ, SIGCHLD, SIGURG, SIGWINCH}) {
    SCOPED_TRACE(signal_number);
    ResetSignalState();
    raise(signal_number);
    EXPECT_EQ(PendingExitSignal(), 0);
  }
  const auto handler = [](int signal_number) {
    struct sigaction action {};
    sigaction(signal_number, nullptr, &action);
    return action.sa_handler;
  };
  for (const int signal_number : {SIGQUIT, SIGSEGV, SIGABRT, SIGSYS}) {
    SCOPED_TRACE(signal_number);
    EXPECT_NE(handler(signal_number), handler(SIGTERM));
  }
}

TEST_F(SignalsTest, AnExitSignalIgnoredAtStartStaysIgnored) {
  // nohup starts a program with SIGHUP ignored; that choice is the user's.
  const int status = RunInChild([] {
    ResetSignalState();
    signal(SIGHUP, SIG_IGN);
    signal(SIGUSR1, SIG_IGN);
    InstallSignalHandlers();
    raise(SIGHUP);
    raise(SIGUSR1);
    return PendingExitSignal();
  });
  EXPECT_EQ(status, 0);
}

class Pipe {
 public:
  Pipe() {
    if (pipe(fds_) != 0) ADD_FAILURE() << "pipe failed";
  }
  ~Pipe() {
    CloseWriteEnd();
    close(fds_[0]);
  }
  int read_end() const { return fds_[0]; }
  void Write(const char* text) { ASSERT_EQ(write(fds_[1], text, 1), 1); }
  void CloseWriteEnd() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

TEST_F(SignalsTest, WaitReturnsInputWhenTheDeviceHasInput) {
  Pipe pipe;
  pipe.Write("x");
  EXPECT_EQ(WaitForInputOrSignal(pipe.read_end()), WaitResult::kInput);
}

// The key decoder's delay: a wait for the rest of a sequence ends by itself
// when nothing comes, and at once when something has.
TEST_F(SignalsTest, AWaitWithATimeoutEndsWhenItRunsOut) {
  Pipe pipe;
  EXPECT_EQ(WaitForInputOrSignal(pipe.read_end(), 5), WaitResult::kTimeout);
  EXPECT_EQ(WaitForInputOrSignal(pipe.read_end(), 0), WaitResult::kTimeout);
  pipe.Write("x");
  EXPECT_EQ(WaitForInputOrSignal(pipe.read_end(), 5000), WaitResult::kInput);
}

TEST_F(SignalsTest, WaitReportsAHungUpDevice) {
  // A terminal that is gone stays "readable"; reading it again and again
  // would spin, so the wait tells it apart.
  Pipe pipe;
  pipe.CloseWriteEnd();
  EXPECT_EQ(WaitForInputOrSignal(pipe.read_end()), WaitResult::kHangUp);
}

TEST_F(SignalsTest, ASignalBeforeTheWaitIsNotLost) {
  // The signal arrives after the program last looked at the flags but before
  // it blocks: the wait must return at once instead of sleeping forever.
  Pipe pipe;
  for (int signal_number : {SIGTERM, SIGWINCH}) {
    SCOPED_TRACE(signal_number);
    ResetSignalState();
    raise(signal_number);
    EXPECT_EQ(WaitForInputOrSignal(pipe.read_end()), WaitResult::kSignal);
  }
  EXPECT_TRUE(TakeResize());
}

// Until the thread `tid` of this process is asleep, at most 30 s; looked
// at every millisecond.
bool WaitUntilAsleep(pid_t tid) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream stat(path);
    std::string line;
    std::getline(stat, line);
    // The state follows the name, which is in parentheses.
    const std::size_t name_end = line.rfind(')');
    if (name_end != std::string::npos && name_end + 2 < line.size() &&
        line[name_end + 2] == 'S') {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST_F(SignalsTest, ASignalDuringTheWaitWakesIt) {
  Pipe pipe;
  const pthread_t waiter = pthread_self();
  const pid_t waiter_tid = gettid();
  // The signal once the waiter sleeps in its wait.
  std::thread signaller([waiter, waiter_tid] {
    WaitUntilAsleep(waiter_tid);
    pthread_kill(waiter, SIGINT);
  });
  const WaitResult result = WaitForInputOrSignal(pipe.read_end());
  signaller.join();
  EXPECT_EQ(result, WaitResult::kSignal);
  EXPECT_EQ(PendingExitSignal(), SIGINT);
}

TEST_F(SignalsTest, CaughtSuspendOnlySetsAFlag) {
  CatchSuspendSignal();
  raise(SIGTSTP);
  EXPECT_TRUE(TakeSuspend());
  EXPECT_FALSE(TakeSuspend());
  ReleaseSuspendSignal();
}

TEST_F(SignalsTest, StopUntilContinuedStopsTheProcessUntilSigcont) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // A new process group whose parent is in another group of the same
    // session, so the kernel does not discard the stop as it does for an
    // orphaned group.
    setpgid(0, 0);
    CatchSuspendSignal();
    StopUntilContinued();
    const char resumed = 'r';
    (void)!write(pipe_fds[1], &resumed, 1);
    _exit(TakeSuspend() ? 1 : 0);
  }
  close(pipe_fds[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  kill(pid, SIGCONT);
  char resumed = 0;
  EXPECT_EQ(read(pipe_fds[0], &resumed, 1), 1);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  close(pipe_fds[0]);
}

}  // namespace
}  // namespace morvane::platform
