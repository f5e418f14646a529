// A batch of the list as a user meets it, through the pseudo-terminal
// harness: 1,000 marked bitmaps converted with one Enter, timed from the
// key to the list standing again with the last file's lines below it, and
// the program's CPU time for it. The files lie in /dev/shm where there is
// one, so that flushing them costs nothing and what is measured is the
// program's own work, drawing included.
//
// MORVANE_BENCH_BINARY names another build of the program to measure (an
// older one, to compare in the same run).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "support/pty_harness.hpp"
#include "support/sample_bitmap.hpp"
#include "support/temp_dir.hpp"

namespace {

using morvane::testing::PtyOptions;
using morvane::testing::PtySession;
using morvane::testing::TempDir;
using std::chrono::milliseconds;

constexpr int kFiles = 1000;

std::string Morvane() {
  const char* other = std::getenv("MORVANE_BENCH_BINARY");
  return other != nullptr && *other != '\0' ? other : MORVANE_BINARY;
}

std::string FileName(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "p%04d.bmp", index);
  return name;
}

// The directory of the batch, made once for the run.
const TempDir& BatchDirectory() {
  static const TempDir* dir = [] {
    if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
    auto* made = new TempDir;
    for (int i = 0; i < kFiles; ++i) {
      made->Write(FileName(i),
                  morvane::testing::MakeSampleBitmap(static_cast<unsigned>(i)));
    }
    return made;
  }();
  return *dir;
}

double CpuMilliseconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double run_ns = -1;
  schedstat >> run_ns;
  return run_ns / 1e6;
}

// Wall time from Enter to the list shown again after the batch, its last
// file's lines below it; program_cpu_ms is the program's CPU time for it.
void BM_ListBatchOfAThousandFiles(benchmark::State& state) {
  PtyOptions options;
  options.argv = {Morvane()};
  options.working_directory = BatchDirectory().path();
  PtySession session(options);
  if (!session.WaitForText("Selected : 0") || !session.WaitQuiet()) {
    state.SkipWithError("the list did not appear");
    return;
  }
  const std::string last = "File : " + FileName(kFiles - 1);
  double cpu_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // End puts the bar on a file, which the list after a batch does not.
    session.Send("\x1B[F");
    session.Send("+");
    if (!session.WaitForText("Selected : " + std::to_string(kFiles)) ||
        !session.WaitQuiet(milliseconds{50})) {
      state.SkipWithError("the files were not marked");
      return;
    }
    const double cpu_before = CpuMilliseconds(session.ProgramPid());
    state.ResumeTiming();
    session.Send("\r");
    if (!session.WaitFor(
            [&] {
              return session.RowText(21).starts_with(last) &&
                     session.RowText(24).starts_with(
                         "Succesfully completed.") &&
                     session.ScreenText().find("Selected : 0 ") !=
                         std::string::npos;
            },
            milliseconds{120'000})) {
      state.SkipWithError("the batch did not end");
      return;
    }
    state.PauseTiming();
    session.WaitQuiet(milliseconds{50});
    cpu_ms += CpuMilliseconds(session.ProgramPid()) - cpu_before;
    state.ResumeTiming();
  }
  state.counters["program_cpu_ms"] =
      cpu_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ListBatchOfAThousandFiles)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
