// Signals end to end: the real binary in a pseudo-terminal read by libvterm.
// Ctrl+C, SIGTERM, SIGHUP and the other terminating signals end the program
// at once, wherever it is, with the terminal restored, exit status 128 + the
// signal and no partial file;
// Ctrl+Z hands the terminal back while the program is stopped.
//
// A batch of conversions is quick, so the tests that signal one stop the
// program with SIGSTOP first: the signal is then certainly delivered in the
// middle of the batch, when the program goes on.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/session_checks.hpp"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "support/external_tools.hpp"

namespace morvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr int kBatchSize = 1000;
// A whole batch flushes 1,000 files to disk, which a slow disk takes its
// time over.
constexpr std::chrono::seconds kBatchTimeout{120};

struct ExitSignal {
  std::string name;
  int number;
};

// Ctrl+C, kill's default and a closed terminal, and every other signal that
// by default ends the process without reporting a fault in it.
//
// Fault: only the first three were caught; SIGUSR1, SIGALRM, SIGXCPU (a CPU
// time limit) and the rest killed the program with the alternate screen on,
// the cursor hidden and the terminal raw, and in the middle of a batch left a
// temporary .scr behind.
std::vector<ExitSignal> ExitSignals() {
  std::vector<ExitSignal> signals = {
      {"SIGINT", SIGINT},       {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP},
      {"SIGUSR1", SIGUSR1},     {"SIGUSR2", SIGUSR2}, {"SIGALRM", SIGALRM},
      {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF}, {"SIGXCPU", SIGXCPU},
      {"SIGPOLL", SIGPOLL},     {"SIGPWR", SIGPWR},   {"SIGSTKFLT", SIGSTKFLT},
  };
  signals.push_back({"SIGRTMIN", SIGRTMIN});
  signals.push_back({"SIGRTMIN+1", SIGRTMIN + 1});
  signals.push_back({"SIGRTMAX", SIGRTMAX});
  return signals;
}

// A source that is rejected (one byte short), with an old screen file of its
// name that must keep its content.
constexpr const char* kOldScreen = "old screen, kept";

void PutRejectedSource(const TempDir& dir) {
  dir.Write("bad.bmp", std::string(6205, 'x'));
  dir.Write("bad.scr", kOldScreen);
}

// End and Enter choose bad.bmp, the last entry; its rejection waits with
// "Press any key.".
::testing::AssertionResult ChooseTheRejectedSource(PtySession& session) {
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  return Shows(session, "Press any key.");
}

std::string BatchName(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "p%04d", index);
  return name;
}

void PutBatch(const TempDir& dir) {
  for (int i = 0; i < kBatchSize; ++i) {
    dir.Write(BatchName(i) + ".bmp",
              MakeSampleBitmap(static_cast<unsigned>(i)));
  }
}

std::vector<std::string> BatchPaths() {
  std::vector<std::string> paths;
  for (int i = 0; i < kBatchSize; ++i) paths.push_back(BatchName(i) + ".bmp");
  return paths;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The number of .scr files of the batch; each one present must be complete
// and the screen of its own bitmap.
int CountCompleteScreens(const TempDir& dir) {
  int count = 0;
  for (int i = 0; i < kBatchSize; ++i) {
    const std::string path = dir.Join(BatchName(i) + ".scr");
    if (!Exists(path)) continue;
    ++count;
    EXPECT_EQ(ReadFile(path),
              ExpectedScreenFile(MakeSampleBitmap(static_cast<unsigned>(i))))
        << path;
  }
  return count;
}

// After the end: as CountCompleteScreens, and no temporary file is left.
int CheckBatchScreens(const TempDir& dir) {
  EXPECT_EQ(DotFiles(dir), std::vector<std::string>{});
  return CountCompleteScreens(dir);
}

// Once the first .scr of the batch is in place, stops the program with
// SIGSTOP (a temporary file may be there too, the program being stopped in
// the middle of a file).
::testing::AssertionResult StopOnceTheBatchHasBegun(PtySession& session,
                                                    const TempDir& dir) {
  if (!session.WaitFor([&] { return Exists(dir.Join("p0000.scr")); },
                       kBatchTimeout)) {
    return ::testing::AssertionFailure() << "the batch did not start";
  }
  kill(session.ProgramPid(), SIGSTOP);
  if (!session.WaitStopped()) {
    return ::testing::AssertionFailure() << "the program did not stop";
  }
  return ::testing::AssertionSuccess();
}

// Marks all files with "+" and starts the batch with Enter on a file; stops
// it as StopOnceTheBatchHasBegun does, and gives how many screens were
// complete by then.
int StartBatchAndStopIt(PtySession& session, const TempDir& dir) {
  session.Send("+");
  EXPECT_TRUE(Shows(session, "Selected : " + std::to_string(kBatchSize)));
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  EXPECT_TRUE(StopOnceTheBatchHasBegun(session, dir));
  return CountCompleteScreens(dir);
}

void ExpectEndedBy(PtySession& session, int signal_number) {
  const auto exit = session.WaitExit();
  ASSERT_TRUE(exit) << "the program did not end:\n" << session.ScreenText();
  EXPECT_TRUE(exit->exited) << "killed by signal " << exit->signal_number;
  EXPECT_EQ(exit->Status(), 128 + signal_number);
}

TEST(SignalsTest, ExitSignalsWhileTheSelectorWaits) {
  for (const ExitSignal& signal : ExitSignals()) {
    SCOPED_TRACE(signal.name);
    TempDir dir;
    dir.Write("pic.bmp", MakeSampleBitmap(1));
    PtySession session(ProgramIn(dir.path()));
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    session.Signal(signal.number);
    ExpectEndedBy(session, signal.number);
    ExpectRestored(session);
    EXPECT_THAT(session.ScreenText(), Not(HasSubstr("Select file")));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"pic.bmp"});
  }
}

TEST(SignalsTest, ExitSignalsWhilePressAnyKeyWaits) {
  for (const ExitSignal& signal : ExitSignals()) {
    SCOPED_TRACE(signal.name);
    TempDir dir;
    PutRejectedSource(dir);
    PtySession session(ProgramIn(dir.path()));
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    ASSERT_TRUE(ChooseTheRejectedSource(session));
    session.Signal(signal.number);
    ExpectEndedBy(session, signal.number);
    ExpectRestored(session);
    EXPECT_EQ(ReadFile(dir.Join("bad.scr")), kOldScreen);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"bad.bmp", "bad.scr"}));
  }
}

// Fault: the marked files are converted with no key wait between them, and
// an exit signal was noticed only at the selector's next key wait, after the
// whole batch. The program now ends before the next file.
TEST(SignalsTest, ExitSignalsDuringAnInteractiveBatch) {
  for (const ExitSignal& signal : ExitSignals()) {
    SCOPED_TRACE(signal.name);
    TempDir dir;
    PutBatch(dir);
    PtySession session(ProgramIn(dir.path()));
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    const int done_when_stopped = StartBatchAndStopIt(session, dir);
    ASSERT_LT(done_when_stopped, kBatchSize) << "the batch ended too soon";
    session.Signal(signal.number);
    session.Signal(SIGCONT);
    ExpectEndedBy(session, signal.number);
    ExpectRestored(session);
    // At most the file under way when the signal came is finished.
    EXPECT_LE(CheckBatchScreens(dir), done_when_stopped + 1);
  }
}

// On the command line SIGPIPE too: standard output may be a pipe whose
// reader has gone.
TEST(SignalsTest, ExitSignalsDuringACommandLineBatch) {
  std::vector<ExitSignal> signals = ExitSignals();
  signals.push_back({"SIGPIPE", SIGPIPE});
  for (const ExitSignal& signal : signals) {
    SCOPED_TRACE(signal.name);
    TempDir dir;
    PutBatch(dir);
    PtyOptions options = ProgramIn(dir.path());
    options.argv.push_back("--quiet");
    for (const std::string& path : BatchPaths()) options.argv.push_back(path);
    PtySession session(options);
    ASSERT_TRUE(StopOnceTheBatchHasBegun(session, dir));
    const int done_when_stopped = CountCompleteScreens(dir);
    ASSERT_LT(done_when_stopped, kBatchSize) << "the batch ended too soon";
    session.Signal(signal.number);
    session.Signal(SIGCONT);
    ExpectEndedBy(session, signal.number);
    EXPECT_TRUE(SameTerminalModes(session.ModesBefore(), session.ModesNow()));
    EXPECT_LE(CheckBatchScreens(dir), done_when_stopped + 1);
    EXPECT_EQ(session.ScreenText().find("morvane:"), std::string::npos)
        << session.ScreenText();
  }
}

// Fault: on the command line an exit signal was looked at only before a
// source's renames and before the next source, so SIGTERM during the last
// source's renames or its directory's flush was lost: status 0. The status
// is now 143 whatever the signal came at; the completed set stays. strace
// sends the signal as the named system call is made.
TEST(SignalsTest, AnExitSignalAtTheLastFilesRenamesGivesItsStatus) {
  if (!ToolInstalled("strace")) {
    GTEST_SKIP() << "strace is not installed: it sends the signals here";
  }
  if (RunTool("strace -o /dev/null true").status != 0) {
    GTEST_SKIP() << "strace cannot trace a process here";
  }
  const struct {
    const char* stage;
    const char* inject;
    bool converted;
  } kStages[] = {
      // The .scr's data, the .tap's, then the directory: three flushes; the
      // two renames, each over an old file, are the same call (strace counts
      // each call on its own).
      {"the screen's data flush", "fsync:signal=SIGTERM:when=1", false},
      {"the first rename", "rename,renameat2:signal=SIGTERM:when=1", true},
      {"the last rename", "rename,renameat2:signal=SIGTERM:when=2", true},
      {"the directory's flush", "fsync:signal=SIGTERM:when=3", true},
  };
  const std::string bitmap = MakeSampleBitmap(7);
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asan_options =
      std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
  for (const auto& stage : kStages) {
    SCOPED_TRACE(stage.stage);
    TempDir dir;
    dir.Write("pic.bmp", bitmap);
    dir.Write("pic.scr", kOldScreen);
    dir.Write("pic.tap", kOldScreen);
    // The leak checker cannot run under a tracer; the sanitizer's other
    // checks still do.
    const ToolRun run =
        RunTool("cd " + Quoted(dir.path()) + " && ASAN_OPTIONS=" +
                Quoted(asan_options) + " strace -o /dev/null -e " +
                Quoted(std::string("inject=") + stage.inject) + " " +
                Quoted(MORVANE_BINARY) + " --tap pic.bmp");
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.output;
    EXPECT_EQ(DotFiles(dir), std::vector<std::string>{});
    EXPECT_EQ(ReadFile(dir.Join("pic.scr")),
              stage.converted ? ExpectedScreenFile(bitmap) : kOldScreen);
    EXPECT_EQ(ReadFile(dir.Join("pic.tap")) != kOldScreen, stage.converted);
  }
}

// The terminal itself goes away (a closed window, a dropped connection):
// writing to it must neither hang nor crash the program. A shell passes the
// hang-up on as SIGHUP; without a shell the program sees only the dead
// device.
TEST(SignalsTest, HangUpEndsTheProgramWithoutAHangOrACrash) {
  const struct {
    const char* name;
    bool at_press_any_key;
    bool with_signal;
    bool stopped;  // by Ctrl+Z; a shell then sends SIGHUP and SIGCONT
  } kCases[] = {
      {"selector, device only", false, false, false},
      {"selector, with SIGHUP", false, true, false},
      {"Press any key., device only", true, false, false},
      {"Press any key., with SIGHUP", true, true, false},
      {"stopped at the selector", false, true, true},
  };
  for (const auto& hang_up : kCases) {
    SCOPED_TRACE(hang_up.name);
    TempDir dir;
    PutRejectedSource(dir);
    PtySession session(ProgramIn(dir.path()));
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    if (hang_up.at_press_any_key) {
      ASSERT_TRUE(ChooseTheRejectedSource(session));
    }
    if (hang_up.stopped) {
      session.Send("\x1A");
      ASSERT_TRUE(session.WaitStopped());
    }
    session.HangUp();
    if (hang_up.with_signal) session.Signal(SIGHUP);
    if (hang_up.stopped) session.Signal(SIGCONT);
    ExpectEndedBy(session, SIGHUP);
    EXPECT_EQ(ReadFile(dir.Join("bad.scr")), kOldScreen);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"bad.bmp", "bad.scr"}));
  }
}

TEST(SignalsTest, HangUpDuringABatch) {
  TempDir dir;
  PutBatch(dir);
  PtySession session(ProgramIn(dir.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  const int done_when_stopped = StartBatchAndStopIt(session, dir);
  ASSERT_LT(done_when_stopped, kBatchSize) << "the batch ended too soon";
  session.HangUp();
  session.Signal(SIGHUP);
  session.Signal(SIGCONT);
  ExpectEndedBy(session, SIGHUP);
  EXPECT_LE(CheckBatchScreens(dir), done_when_stopped + 1);
}

// Ctrl+Z (here SIGTSTP sent as a shell's kill would) at each key wait: the
// normal screen and the terminal's modes while stopped, the whole screen
// again after SIGCONT, and the program goes on.
TEST(SignalsTest, SuspendAndContinueAtEachWait) {
  for (const bool at_press_any_key : {false, true}) {
    SCOPED_TRACE(at_press_any_key ? "Press any key." : "selector");
    TempDir dir;
    PutRejectedSource(dir);
    PtySession session(ProgramIn(dir.path()));
    ASSERT_TRUE(Shows(session, "Selected : 0"));
    if (at_press_any_key) {
      ASSERT_TRUE(ChooseTheRejectedSource(session));
    }
    const std::string shown = session.ScreenText();

    session.Signal(SIGTSTP);
    ASSERT_NO_FATAL_FAILURE(ExpectStopAndResume(session, shown));
    EXPECT_FALSE(session.CursorVisible());

    if (at_press_any_key) {
      session.Send("x");
      ASSERT_TRUE(session.WaitFor([&] {
        return session.RowText(4).find("..") != std::string::npos &&
               session.RowText(24).find("Press any key.") != std::string::npos;
      }));
    }
    QuitNormally(session);
  }
}

// An exit signal sent to the stopped program, followed by SIGCONT as a
// shell's kill sends it, ends it with the terminal as it was found.
TEST(SignalsTest, ExitSignalWhileStopped) {
  TempDir dir;
  PtySession session(ProgramIn(dir.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  session.Send("\x1A");
  ASSERT_TRUE(session.WaitStopped());
  session.Signal(SIGTERM);
  session.Signal(SIGCONT);
  ExpectEndedBy(session, SIGTERM);
  ExpectRestored(session);
}

// Fault: in a batch with --tap, each source's .scr was renamed into place
// before its .tap was flushed, so a signal in between (here SIGTERM during
// the flush of the fourth source's tape) left a new .scr without its .tap;
// Ctrl+C a second into 2,000 files left 687 screens and 686 tapes. Every
// new file of a source is flushed before the first rename now, and the
// signal is looked at once, just before it.
TEST(SignalsTest, AnExitSignalKeepsEachScreenWithItsTape) {
  TempDir dir;
  constexpr int kFiles = 8;
  for (int i = 0; i < kFiles; ++i) {
    dir.Write(BatchName(i) + ".bmp",
              MakeSampleBitmap(static_cast<unsigned>(i)));
  }
  PtyOptions options = ProgramIn(dir.path());
  options.argv.push_back("--tap");
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env.emplace_back("LD_PRELOAD", MORVANE_FAILING_FSYNC);
  options.env.emplace_back(
      "ASAN_OPTIONS",
      std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0");
  options.env.emplace_back("MORVANE_FAULTY_FILE",
                           "/." + BatchName(3) + ".tap.");
  options.env.emplace_back("MORVANE_FSYNC_FAULT", "SIGTERM");
  PtySession session(options);
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  session.Send("+");
  ASSERT_TRUE(Shows(session, "Selected : " + std::to_string(kFiles)));
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  ExpectEndedBy(session, SIGTERM);
  ExpectRestored(session);
  EXPECT_EQ(DotFiles(dir), std::vector<std::string>{});
  for (int i = 0; i < kFiles; ++i) {
    const bool done = i < 3;
    EXPECT_EQ(Exists(dir.Join(BatchName(i) + ".scr")), done) << i;
    EXPECT_EQ(Exists(dir.Join(BatchName(i) + ".tap")), done) << i;
  }
}

// Fault: a long batch showed nothing until it ended, then only its last
// file. The window now shows each file's lines as they come, at most every
// 50 ms: here the program is held for 200 ms early in the batch, so the
// next line it writes is shown at once, long before the last file.
TEST(SignalsTest, ALongBatchShowsItsFilesAsItGoes) {
  TempDir dir;
  PutBatch(dir);
  PtySession session(ProgramIn(dir.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  session.Send("+");
  ASSERT_TRUE(Shows(session, "Selected : " + std::to_string(kBatchSize)));
  session.Send(kKeyEnd);
  const std::size_t before_batch = session.BytesReceived();
  session.Send(kKeyEnter);
  ASSERT_TRUE(StopOnceTheBatchHasBegun(session, dir));
  // Held stopped until 200 ms have passed on the clock.
  const auto stopped_at = std::chrono::steady_clock::now();
  ASSERT_TRUE(session.WaitFor([&] {
    return std::chrono::steady_clock::now() - stopped_at >=
           std::chrono::milliseconds(200);
  }));
  session.Signal(SIGCONT);
  ASSERT_TRUE(session.WaitFor(
      [&] {
        return session.ScreenText().find("Selected : 0 ") != std::string::npos;
      },
      kBatchTimeout));
  // The first file named in the window after Enter: the window was blank,
  // so its whole line was sent.
  const std::string sent = session.Output().substr(before_batch);
  const std::size_t first = sent.find("File : p");
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(sent.substr(first + 8, 4), BatchName(kBatchSize - 1).substr(1))
      << "only the last file was shown";
  EXPECT_THAT(session.RowText(21), StartsWith("File : p0999.bmp"));
  QuitNormally(session);
}

// Fault: Ctrl+Z during a batch was taken only at the selector's next key
// wait, so the program went on converting with the terminal held. It now
// stops before the next file and the batch goes on after SIGCONT.
TEST(SignalsTest, SuspendDuringABatch) {
  TempDir dir;
  PutBatch(dir);
  PtySession session(ProgramIn(dir.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  const int done_when_stopped = StartBatchAndStopIt(session, dir);
  ASSERT_LT(done_when_stopped, kBatchSize) << "the batch ended too soon";
  // SIGCONT first: it would discard a stop signal sent while stopped.
  session.Signal(SIGCONT);
  session.Signal(SIGTSTP);
  // Now stopped by the program itself, with the terminal handed back.
  ASSERT_TRUE(session.WaitFor([&] { return !session.AltScreenActive(); }));
  ASSERT_TRUE(session.WaitStopped());
  ExpectRestored(session);
  // The program runs on between the two signals, so a file or two more may
  // be done; without the suspend it would have run to the end.
  EXPECT_LE(CountCompleteScreens(dir), done_when_stopped + 20);

  session.Signal(SIGCONT);
  ASSERT_TRUE(session.WaitFor(
      [&] {
        return session.ScreenText().find("Succesfully completed.") !=
                   std::string::npos &&
               session.ScreenText().find("Selected : 0") != std::string::npos;
      },
      kBatchTimeout))
      << session.ScreenText();
  ASSERT_TRUE(session.WaitQuiet());
  EXPECT_TRUE(session.AltScreenActive());
  EXPECT_THAT(session.RowText(1), StartsWith("╔═══"));
  EXPECT_THAT(session.RowText(2), HasSubstr("Items : 1001"));
  EXPECT_THAT(session.RowText(4), StartsWith("║ .. "));
  EXPECT_THAT(session.RowText(20), StartsWith("╚═══"));
  EXPECT_THAT(session.RowText(21), StartsWith("File : p0999.bmp"));
  EXPECT_THAT(session.RowText(24), StartsWith("Succesfully completed."));
  EXPECT_EQ(CheckBatchScreens(dir), kBatchSize);
  QuitNormally(session);
}

}  // namespace
}  // namespace morvane::testing
