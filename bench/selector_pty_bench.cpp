// The selector as a user meets it, measured through a pseudo-terminal read by
// libvterm: what one key costs on the wire and in time, what waiting costs,
// and how soon the first frame stands, on a directory of 1,000 entries.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/pty_harness.hpp"
#include "support/temp_dir.hpp"

namespace {

using morvane::testing::PtyOptions;
using morvane::testing::PtySession;
using morvane::testing::TempDir;
using std::chrono::milliseconds;

constexpr int kEntries = 1000;  // with ".."
constexpr int kBarBackground =
    morvane::testing::kPcColourIn256[3];  // the bar's cyan

// One directory of 1,000 entries for every benchmark of the run.
const TempDir& ThousandEntries() {
  static const TempDir* dir = [] {
    auto* made = new TempDir;
    for (int i = 1; i < kEntries; ++i) {
      made->Write("PICTURE" + std::to_string(10000 + i) + ".BMP", "");
    }
    return made;
  }();
  return *dir;
}

// MORVANE_BENCH_BINARY names another build of the program to measure (an
// older one, to compare in the same run).
std::string Morvane() {
  const char* other = std::getenv("MORVANE_BENCH_BINARY");
  return other != nullptr && *other != '\0' ? other : MORVANE_BINARY;
}

PtyOptions MorvaneIn(const TempDir& dir) {
  PtyOptions options;
  options.argv = {Morvane()};
  options.working_directory = dir.path();
  return options;
}

PtyOptions Reference(const char* mode) {
  PtyOptions options;
  options.argv = {MORVANE_PTY_REFERENCE, mode};
  return options;
}

bool BarOnRow(const PtySession& session, int row) {
  return session.CellAt(3, row).background == kBarBackground &&
         session.CellAt(78, row).background == kBarBackground;
}

// The selector shown and settled, with the bar moved to the middle of the
// page (row 11 of rows 4-19).
std::unique_ptr<PtySession> SelectorMidPage(benchmark::State& state) {
  auto session = std::make_unique<PtySession>(MorvaneIn(ThousandEntries()));
  if (!session->WaitForText("Selected : 0") || !session->WaitQuiet()) {
    state.SkipWithError("the selector did not appear");
    return nullptr;
  }
  for (int i = 0; i < 7; ++i) session->Send("\x1B[B");
  if (!session->WaitFor([&] { return BarOnRow(*session, 11); }) ||
      !session->WaitQuiet()) {
    state.SkipWithError("the bar did not move");
    return nullptr;
  }
  return session;
}

// CPU time of a process so far, in nanoseconds, from the scheduler's own
// account (finer than the clock ticks of /proc/PID/stat).
double CpuNanoseconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double run_ns = -1;
  schedstat >> run_ns;
  return run_ns;
}

// Bytes sent for one Down (or Up) key in the middle of a page: the two rows
// whose colours change, nothing else. Budget: 200 bytes.
void BM_BytesForOneDownKey(benchmark::State& state) {
  auto session = SelectorMidPage(state);
  if (!session) return;
  std::size_t bytes = 0;
  std::int64_t keys = 0;
  bool down = true;
  for (auto _ : state) {
    const std::size_t before = session->BytesReceived();
    session->Send(down ? "\x1B[B" : "\x1B[A");
    const int target = down ? 12 : 11;
    if (!session->WaitFor([&] { return BarOnRow(*session, target); }) ||
        !session->WaitQuiet(milliseconds{30})) {
      state.SkipWithError("no update");
      return;
    }
    bytes += session->BytesReceived() - before;
    ++keys;
    down = !down;
  }
  state.counters["bytes_per_key"] =
      static_cast<double>(bytes) / static_cast<double>(keys);
}
BENCHMARK(BM_BytesForOneDownKey)->Iterations(40)->Unit(benchmark::kMillisecond);

// Bytes sent for keys that change nothing (letters, F1, Tab, Delete).
// Budget: 0 bytes.
void BM_BytesForAnIgnoredKey(benchmark::State& state) {
  auto session = SelectorMidPage(state);
  if (!session) return;
  const char* const keys[] = {"a", "\x1BOP", "\t", "\x1B[3~"};
  std::size_t bytes = 0;
  std::int64_t sent = 0;
  for (auto _ : state) {
    const std::size_t before = session->BytesReceived();
    session->Send(keys[sent % 4]);
    session->WaitQuiet(milliseconds{50});
    bytes += session->BytesReceived() - before;
    ++sent;
  }
  state.counters["bytes_per_key"] =
      static_cast<double>(bytes) / static_cast<double>(sent);
}
BENCHMARK(BM_BytesForAnIgnoredKey)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// Time from a Down key to the end of the screen update, as libvterm sees it.
void BM_DownKeyLatency(benchmark::State& state) {
  auto session = SelectorMidPage(state);
  if (!session) return;
  bool down = true;
  const double cpu_before = CpuNanoseconds(session->ProgramPid());
  for (auto _ : state) {
    session->Send(down ? "\x1B[B" : "\x1B[A");
    const int target = down ? 12 : 11;
    const int old_row = down ? 11 : 12;
    if (!session->WaitFor([&] {
          return BarOnRow(*session, target) &&
                 session->CellAt(78, old_row).background != kBarBackground;
        })) {
      state.SkipWithError("no update");
      return;
    }
    down = !down;
  }
  // The program's own share of each key: reading it, drawing the list and
  // sending the update.
  state.counters["program_cpu_us_per_key"] =
      (CpuNanoseconds(session->ProgramPid()) - cpu_before) / 1e3 /
      static_cast<double>(state.iterations());
}
BENCHMARK(BM_DownKeyLatency)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The same harness's round trip to a program that echoes one byte: what
// BM_DownKeyLatency is measured against (budget: 3x).
void BM_EchoRoundTrip(benchmark::State& state) {
  PtySession session(Reference("echo"));
  if (!session.WaitForText("ECHO READY")) {
    state.SkipWithError("the echo program did not start");
    return;
  }
  session.WaitQuiet(milliseconds{50});
  for (auto _ : state) {
    const std::size_t before = session.BytesReceived();
    session.Send("x");
    if (!session.WaitFor([&] { return session.BytesReceived() > before; })) {
      state.SkipWithError("no echo");
      return;
    }
  }
  session.Send("q");
  session.WaitExit();
}
BENCHMARK(BM_EchoRoundTrip)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// CPU used while the selector waits 5 seconds for a key. Budget: 10 ms.
void BM_IdleCpuFiveSeconds(benchmark::State& state) {
  PtySession session(MorvaneIn(ThousandEntries()));
  if (!session.WaitForText("Selected : 0") || !session.WaitQuiet()) {
    state.SkipWithError("the selector did not appear");
    return;
  }
  double used_ns = 0;
  for (auto _ : state) {
    const double before = CpuNanoseconds(session.ProgramPid());
    session.WaitQuiet(milliseconds{5000}, milliseconds{6000});
    used_ns = CpuNanoseconds(session.ProgramPid()) - before;
  }
  state.counters["idle_cpu_ms"] = used_ns / 1e6;
}
BENCHMARK(BM_IdleCpuFiveSeconds)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The selector's first frame is complete: its bottom border and its counts.
bool SelectorFrameComplete(const PtySession& session) {
  return session.RowText(20).starts_with("\u255A") &&
         session.RowText(2).find("Selected : 0") != std::string::npos;
}

// From start to the first complete frame of the selector in `dir`.
void StartToFirstFrame(benchmark::State& state, const TempDir& dir) {
  for (auto _ : state) {
    PtySession session(MorvaneIn(dir));
    if (!session.WaitFor([&] { return SelectorFrameComplete(session); })) {
      state.SkipWithError("no first frame");
      return;
    }
    state.PauseTiming();
    session.Signal(SIGTERM);
    session.WaitExit();
    state.ResumeTiming();
  }
}

// Over 1,000 entries (budget: 1.5x the minimal ncurses program below; the
// figure to hold against it is BM_StartToFirstFrameAgainstReference's).
//
// Where the start goes, on a machine where a page fault costs about 3.5 us
// and a system call about 0.6 us, so that what the start maps, touches and
// asks of the kernel counts more than its instructions:
//   Shared libraries beyond the reference's ncursesw and tinfo: libstdc++ is
//     linked into the program and libpng loaded only for --to-png; libgcc_s
//     stays, as the one unwinder of the process.
//   main to the first frame, about 1.9 to 2.3 ms (clock marks in a build
//     made for measuring; it was 3.0), against 0.9 to 1.3 ms for the
//     reference: setlocale of the character set alone 0.1 (every category
//     took 0.38, as the reference's still does); newterm 0.3 to 0.4, as the
//     reference's initscr; the signal handlers, the terminal's modes, its
//     end-and-resume and its blank frame 0.3; the console's screen 0.05; the
//     listing 0.6 to 0.7, of which the kernel's reading of the directory
//     (ext4's hashed index) is about 0.45 and the sort 0.08; the list's
//     first drawing 0.4, of which the first local time (the time zone read)
//     0.05, the 16 rows' examinations 0.05 and ncurses' update 0.25.
//   Page faults to the first frame and the exit: 233, against 151 for the
//     reference (284 before the listing kept its names in one buffer and the
//     cells their glyphs in themselves).
// Measured and not kept: -Wl,--as-needed -Wl,-O1 (the same libraries load);
// -static-libgcc (an exception thrown by a preloaded library then meets a
// second unwinder and aborts the program); reading the directory on a
// second thread while the terminal starts (the thread often ran only after
// the terminal was up, so the first frame came no sooner); no erase and
// doupdate at the end of the terminal's start (no difference that the
// runs' drift does not hide, and the bytes sent at start would change).
void BM_StartToFirstFrame(benchmark::State& state) {
  StartToFirstFrame(state, ThousandEntries());
}
BENCHMARK(BM_StartToFirstFrame)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// In an empty directory: the program's own start, without the listing's
// share of the time above.
void BM_StartToFirstFrameEmpty(benchmark::State& state) {
  const TempDir empty;
  StartToFirstFrame(state, empty);
}
BENCHMARK(BM_StartToFirstFrameEmpty)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same for a minimal ncurses program that draws one screen (budget: 2x).
void BM_ReferenceStartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    PtySession session(Reference("screen"));
    if (!session.WaitForText("REFERENCE READY")) {
      state.SkipWithError("no reference frame");
      return;
    }
    state.PauseTiming();
    session.Send("q");
    session.WaitExit();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReferenceStartToFirstFrame)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The budget's own figure: Morvane over 1,000 entries and the reference
// started in turns, one of each per iteration, so that both meet the same
// state of the machine, and compared by their medians, which one slow start
// does not move. Reports both medians and their ratio (budget: 1.5).
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Milliseconds from the start of the program of `options` to `ready` holding
// for its screen, which then ends it with `stop`; nothing when the screen
// never came.
template <typename Ready, typename Stop>
std::optional<double> MillisecondsToScreen(const PtyOptions& options,
                                           Ready ready, Stop stop) {
  const auto start = std::chrono::steady_clock::now();
  PtySession session(options);
  if (!session.WaitFor([&] { return ready(session); })) return std::nullopt;
  const std::chrono::duration<double, std::milli> taken =
      std::chrono::steady_clock::now() - start;
  stop(session);
  session.WaitExit();
  return taken.count();
}

void BM_StartToFirstFrameAgainstReference(benchmark::State& state) {
  std::vector<double> morvane_ms;
  std::vector<double> reference_ms;
  for (auto _ : state) {
    const std::optional<double> morvane = MillisecondsToScreen(
        MorvaneIn(ThousandEntries()), SelectorFrameComplete,
        [](PtySession& session) { session.Signal(SIGTERM); });
    const std::optional<double> reference = MillisecondsToScreen(
        Reference("screen"),
        [](const PtySession& session) {
          return session.ScreenText().find("REFERENCE READY") !=
                 std::string::npos;
        },
        [](PtySession& session) { session.Send("q"); });
    if (!morvane || !reference) {
      state.SkipWithError("no first frame");
      return;
    }
    morvane_ms.push_back(*morvane);
    reference_ms.push_back(*reference);
  }
  const double morvane = Median(morvane_ms);
  const double reference = Median(reference_ms);
  state.counters["morvane_median_ms"] = morvane;
  state.counters["reference_median_ms"] = reference;
  state.counters["ratio"] = reference > 0 ? morvane / reference : 0;
}
BENCHMARK(BM_StartToFirstFrameAgainstReference)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
