// Large directories as a user meets them, through the pseudo-terminal
// harness: how soon the first complete frame of 100,000 files stands, how
// soon a directory of 10,000 files stands after Enter, each against nnn (a
// file manager that lists the same directories) in the same run, and how
// many entries are examined (stat calls by name, counted by strace) before
// the first frame and for each page moved through.
//
// MORVANE_BENCH_BINARY names another build of the program to measure (an
// older one, to compare in the same run); nnn comes from the Debian package
// nnn, strace from strace.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "support/pty_harness.hpp"
#include "support/temp_dir.hpp"

namespace {

using morvane::testing::PtyOptions;
using morvane::testing::PtySession;
using morvane::testing::TempDir;
using std::chrono::milliseconds;

constexpr milliseconds kLongWait{120'000};
constexpr int kBarBackground =
    morvane::testing::kPcColourIn256[3];  // the bar's cyan

std::string Morvane() {
  const char* other = std::getenv("MORVANE_BENCH_BINARY");
  return other != nullptr && *other != '\0' ? other : MORVANE_BINARY;
}

// The path of a program on PATH, or "" when there is none (the harness
// starts a program by its path).
std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string candidate =
        std::string(rest.substr(0, colon)) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

void MakeEmptyFiles(const std::string& directory, int count) {
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/picture_%06d.bmp", i);
    const int fd = ::open((directory + name).c_str(),
                          O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    ::close(fd);
  }
}

// 100,000 .bmp files, made once for the run and removed at its end.
const TempDir& HundredThousand() {
  static const TempDir dir;
  static const bool made = (MakeEmptyFiles(dir.path(), 100'000), true);
  static_cast<void>(made);
  return dir;
}

// A directory holding one sub-directory, "sub", of 10,000 .bmp files.
const TempDir& WithTenThousandBelow() {
  static const TempDir dir;
  static const bool made = (MakeEmptyFiles(dir.MakeDir("sub"), 10'000), true);
  static_cast<void>(made);
  return dir;
}

PtyOptions In(const TempDir& dir, std::vector<std::string> argv) {
  PtyOptions options;
  options.argv = std::move(argv);
  options.working_directory = dir.path();
  // nnn starts where PWD says.
  options.env = {{"PWD", dir.path()}};
  return options;
}

// The selector's frame is complete: bottom border, title with its counts.
bool MorvaneFrame(const PtySession& session, std::string_view items) {
  const std::string title = session.RowText(2);
  return session.RowText(20).starts_with("\u255A") &&
         title.find(items) != std::string::npos &&
         title.find("Selected : 0") != std::string::npos;
}

// nnn's status line, the last row, begins "1/COUNT " once it has listed.
bool NnnFrame(const PtySession& session, std::string_view count) {
  return session.RowText(session.Rows())
      .starts_with("1/" + std::string(count) + " ");
}

void Stop(PtySession& session) {
  session.Signal(SIGTERM);
  session.WaitExit();
}

// Each iteration starts the program of `options` and waits for `ready` to
// hold for its screen; ending it is not timed.
template <typename Ready>
void StartsToFirstFrame(benchmark::State& state, const PtyOptions& options,
                        Ready ready) {
  for (auto _ : state) {
    PtySession session(options);
    if (!session.WaitFor([&] { return ready(session); }, kLongWait)) {
      state.SkipWithError("no first frame");
      return;
    }
    state.PauseTiming();
    Stop(session);
    state.ResumeTiming();
  }
}

void BM_MorvaneStartToFirstFrame100k(benchmark::State& state) {
  StartsToFirstFrame(state, In(HundredThousand(), {Morvane()}),
                     [](const PtySession& session) {
                       return MorvaneFrame(session, "Items : 100001");
                     });
}
BENCHMARK(BM_MorvaneStartToFirstFrame100k)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_NnnStartToFirstFrame100k(benchmark::State& state) {
  const std::string nnn = FindProgram("nnn");
  if (nnn.empty()) {
    state.SkipWithError("nnn missing: apt-get install -y nnn");
    return;
  }
  StartsToFirstFrame(
      state, In(HundredThousand(), {nnn}),
      [](const PtySession& session) { return NnnFrame(session, "100000"); });
}
BENCHMARK(BM_NnnStartToFirstFrame100k)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Enter on "sub" (the second entry, below ".."), to the first frame of its
// 10,000 files; going back up is not timed.
void BM_MorvaneEnterTenThousand(benchmark::State& state) {
  PtySession session(In(WithTenThousandBelow(), {Morvane()}));
  const auto bar_on = [&](int row) {
    return session.CellAt(3, row).background == kBarBackground;
  };
  if (!session.WaitFor([&] { return MorvaneFrame(session, "Items : 2 "); })) {
    state.SkipWithError("no first frame");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    session.Send("\x1B[B");
    if (!session.WaitFor([&] { return bar_on(5); }) || !session.WaitQuiet()) {
      state.SkipWithError("the bar did not move");
      return;
    }
    state.ResumeTiming();
    session.Send("\r");
    if (!session.WaitFor([&] { return MorvaneFrame(session, "Items : 10001"); },
                         kLongWait)) {
      state.SkipWithError("no frame of the sub-directory");
      return;
    }
    state.PauseTiming();
    session.WaitQuiet();
    session.Send("\r");  // the bar is on ".."
    if (!session.WaitFor([&] { return MorvaneFrame(session, "Items : 2 "); }) ||
        !session.WaitQuiet()) {
      state.SkipWithError("did not go back up");
      return;
    }
    state.ResumeTiming();
  }
  Stop(session);
}
BENCHMARK(BM_MorvaneEnterTenThousand)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_NnnEnterTenThousand(benchmark::State& state) {
  const std::string nnn = FindProgram("nnn");
  if (nnn.empty()) {
    state.SkipWithError("nnn missing: apt-get install -y nnn");
    return;
  }
  PtySession session(In(WithTenThousandBelow(), {nnn}));
  if (!session.WaitFor([&] { return NnnFrame(session, "1"); }) ||
      !session.WaitQuiet()) {
    std::fprintf(stderr, "%s\n", session.ScreenText().c_str());
    state.SkipWithError("no first frame");
    return;
  }
  for (auto _ : state) {
    session.Send("\r");  // the cursor is on "sub/", the only entry
    if (!session.WaitFor([&] { return NnnFrame(session, "10000"); },
                         kLongWait)) {
      state.SkipWithError("no frame of the sub-directory");
      return;
    }
    state.PauseTiming();
    session.WaitQuiet();
    session.Send("h");  // back to the parent, the cursor on "sub/" again
    if (!session.WaitFor([&] { return NnnFrame(session, "1"); }) ||
        !session.WaitQuiet()) {
      state.SkipWithError("did not go back up");
      return;
    }
    state.ResumeTiming();
  }
  Stop(session);
}
BENCHMARK(BM_NnnEnterTenThousand)
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Stat calls that name an entry (not those on an open descriptor) in the
// strace log so far.
int EntryStats(const std::string& log) {
  std::ifstream in(log);
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    const bool stat_call = line.find("stat") != std::string::npos &&
                           line.find('(') != std::string::npos;
    if (stat_call && line.find(", \"\", ") == std::string::npos &&
        line.find("fstat(") == std::string::npos) {
      ++count;
    }
  }
  return count;
}

// The examinations before the first frame of 100,000 files, and for each
// page that PgDn shows afresh.
void BM_EntryStatsPerPage(benchmark::State& state) {
  const std::string strace = FindProgram("strace");
  if (strace.empty()) {
    state.SkipWithError("strace missing: apt-get install -y strace");
    return;
  }
  const TempDir log_dir;
  const std::string log = log_dir.Join("trace");
  constexpr int kPages = 20;
  double before_frame = 0;
  double per_page = 0;
  for (auto _ : state) {
    PtySession session(
        In(HundredThousand(),
           {strace, "-f", "-o", log, "-e",
            "trace=stat,lstat,fstat,newfstatat,statx", Morvane()}));
    if (!session.WaitFor(
            [&] { return MorvaneFrame(session, "Items : 100001"); },
            kLongWait) ||
        !session.WaitQuiet()) {
      state.SkipWithError("no first frame");
      return;
    }
    const int at_frame = EntryStats(log);
    // The first PgDn moves the bar to the page's foot; each one after it
    // shows a new page.
    session.Send("\x1B[6~");
    session.WaitQuiet();
    const int first_page = EntryStats(log);
    for (int page = 0; page < kPages; ++page) {
      session.Send("\x1B[6~");
      session.WaitQuiet(milliseconds{100});
    }
    const int after = EntryStats(log);
    before_frame = at_frame;
    per_page = static_cast<double>(after - first_page) / kPages;
    session.Send("\x1B");
    session.WaitQuiet();
    session.Send("\x1B[C\r");
    session.WaitExit(kLongWait);
  }
  state.counters["entry_stats_before_first_frame"] = before_frame;
  state.counters["entry_stats_per_page"] = per_page;
}
BENCHMARK(BM_EntryStatsPerPage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
