// The preview beside the list, measured through a pseudo-terminal read by
// libvterm at 160 x 50 against the same list at 80 x 50, where there is no
// room for it: what one Down key costs on the wire and in time, and what
// waiting costs with a preview shown, on a directory of 60 different
// pictures; and the system calls of one Down key 2,100 directories deep.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_harness.hpp"
#include "support/sample_bitmap.hpp"
#include "support/temp_dir.hpp"

namespace {

using morvane::testing::MakeSampleBitmap;
using morvane::testing::PtyOptions;
using morvane::testing::PtySession;
using morvane::testing::TempDir;
using std::chrono::milliseconds;

constexpr int kPictures = 60;
constexpr int kBarBackground =
    morvane::testing::kPcColourIn256[3];  // the bar's cyan
// In the 50-row layout the list takes rows 4 to 44; the bar goes to row 20.
constexpr int kMidRow = 20;

const TempDir& Pictures() {
  static const TempDir* dir = [] {
    auto* made = new TempDir;
    for (int i = 0; i < kPictures; ++i) {
      made->Write("PIC" + std::to_string(100 + i) + ".BMP",
                  MakeSampleBitmap(static_cast<unsigned>(i * 5 + 3)));
    }
    return made;
  }();
  return *dir;
}

PtyOptions MorvaneAt(int columns) {
  PtyOptions options;
  options.argv = {MORVANE_BINARY};
  options.working_directory = Pictures().path();
  options.columns = columns;
  options.rows = 50;
  return options;
}

bool BarOnRow(const PtySession& session, int row) {
  return session.CellAt(3, row).background == kBarBackground &&
         session.CellAt(78, row).background == kBarBackground;
}

double CpuNanoseconds(pid_t pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  double run_ns = -1;
  schedstat >> run_ns;
  return run_ns;
}

// The list shown and settled with the bar on row kMidRow; with the preview
// at 160 columns.
std::unique_ptr<PtySession> MidPage(benchmark::State& state, int columns) {
  auto session = std::make_unique<PtySession>(MorvaneAt(columns));
  if (!session->WaitForText("Selected : 0") || !session->WaitQuiet()) {
    state.SkipWithError("the selector did not appear");
    return nullptr;
  }
  for (int row = 4; row < kMidRow; ++row) session->Send("\x1B[B");
  if (!session->WaitFor([&] { return BarOnRow(*session, kMidRow); }) ||
      !session->WaitQuiet()) {
    state.SkipWithError("the bar did not move");
    return nullptr;
  }
  return session;
}

// The cells right of column 81 that differ between two screens.
int ChangedSideCells(const std::vector<std::string>& before,
                     const PtySession& session) {
  int changed = 0;
  for (int row = 1; row <= session.Rows(); ++row) {
    for (int column = 82; column <= session.Columns(); ++column) {
      const std::size_t index =
          static_cast<std::size_t>((row - 1) * session.Columns() + column - 1);
      if (session.CellAt(column, row).text != before[index]) ++changed;
    }
  }
  return changed;
}

std::vector<std::string> AllCells(const PtySession& session) {
  std::vector<std::string> cells;
  for (int row = 1; row <= session.Rows(); ++row) {
    for (int column = 1; column <= session.Columns(); ++column) {
      cells.push_back(session.CellAt(column, row).text);
    }
  }
  return cells;
}

// Bytes for one Down or Up key in the middle of a page, with the preview
// of a different picture each time, against the same keys at 80 columns:
// the list's part (budget: 200 bytes, the same as without the preview) and
// the preview's part, per changed braille cell.
void BM_PreviewBytesForOneDownKey(benchmark::State& state) {
  auto wide = MidPage(state, 160);
  auto narrow = MidPage(state, 80);
  if (!wide || !narrow) return;
  std::size_t wide_bytes = 0;
  std::size_t narrow_bytes = 0;
  std::int64_t changed_cells = 0;
  std::int64_t keys = 0;
  bool down = true;
  for (auto _ : state) {
    const int target = down ? kMidRow + 1 : kMidRow;
    const char* key = down ? "\x1B[B" : "\x1B[A";
    for (PtySession* session : {wide.get(), narrow.get()}) {
      const std::vector<std::string> cells = AllCells(*session);
      const std::size_t before = session->BytesReceived();
      session->Send(key);
      if (!session->WaitFor([&] { return BarOnRow(*session, target); }) ||
          !session->WaitQuiet(milliseconds{60})) {
        state.SkipWithError("no update");
        return;
      }
      const std::size_t bytes = session->BytesReceived() - before;
      if (session == wide.get()) {
        wide_bytes += bytes;
        changed_cells += ChangedSideCells(cells, *session);
      } else {
        narrow_bytes += bytes;
      }
    }
    ++keys;
    down = !down;
  }
  const auto per_key = [&](double value) {
    return value / static_cast<double>(keys);
  };
  state.counters["bytes_per_key_160"] =
      per_key(static_cast<double>(wide_bytes));
  state.counters["list_bytes_per_key_80"] =
      per_key(static_cast<double>(narrow_bytes));
  state.counters["preview_bytes_per_key"] = per_key(
      static_cast<double>(wide_bytes) - static_cast<double>(narrow_bytes));
  state.counters["changed_cells_per_key"] =
      per_key(static_cast<double>(changed_cells));
  state.counters["preview_bytes_per_changed_cell"] =
      (static_cast<double>(wide_bytes) - static_cast<double>(narrow_bytes)) /
      static_cast<double>(changed_cells);
}
BENCHMARK(BM_PreviewBytesForOneDownKey)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

// Time from a Down key to the end of the list's update, with the preview
// (160 columns) and without it (80 columns), key for key in the same run;
// each key once the screen has settled. Budget: 1.1x.
void BM_PreviewDownKeyLatency(benchmark::State& state) {
  auto wide = MidPage(state, 160);
  auto narrow = MidPage(state, 80);
  if (!wide || !narrow) return;
  double wide_ns = 0;
  double narrow_ns = 0;
  bool down = true;
  for (auto _ : state) {
    const int target = down ? kMidRow + 1 : kMidRow;
    const int old_row = down ? kMidRow : kMidRow + 1;
    const char* key = down ? "\x1B[B" : "\x1B[A";
    for (PtySession* session : {wide.get(), narrow.get()}) {
      const auto start = std::chrono::steady_clock::now();
      session->Send(key);
      if (!session->WaitFor([&] {
            return BarOnRow(*session, target) &&
                   session->CellAt(78, old_row).background != kBarBackground;
          })) {
        state.SkipWithError("no update");
        return;
      }
      const double ns = std::chrono::duration<double, std::nano>(
                            std::chrono::steady_clock::now() - start)
                            .count();
      (session == wide.get() ? wide_ns : narrow_ns) += ns;
      state.PauseTiming();
      session->WaitQuiet(milliseconds{30});
      state.ResumeTiming();
    }
    down = !down;
  }
  const double keys = static_cast<double>(state.iterations());
  state.counters["with_preview_us"] = wide_ns / keys / 1e3;
  state.counters["without_preview_us"] = narrow_ns / keys / 1e3;
  state.counters["ratio"] = wide_ns / narrow_ns;
}
BENCHMARK(BM_PreviewDownKeyLatency)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// 999 Down keys at once over 1,000 pictures, as a held key sends them
// faster than the list is drawn: the time until the bar stands on the last
// entry and the program's CPU, with the preview and without it. The preview
// is worked out only when no key is waiting, so the two should match.
const TempDir& ThousandPictures() {
  static const TempDir* dir = [] {
    auto* made = new TempDir;
    for (int i = 1; i < 1000; ++i) {
      made->Write("PIC" + std::to_string(1000 + i) + ".BMP",
                  MakeSampleBitmap(static_cast<unsigned>(i)));
    }
    return made;
  }();
  return *dir;
}

void BM_PreviewHeldDownOverAThousand(benchmark::State& state) {
  for (auto _ : state) {
    for (const int columns : {160, 80}) {
      PtyOptions options = MorvaneAt(columns);
      options.working_directory = ThousandPictures().path();
      PtySession session(options);
      if (!session.WaitForText("Selected : 0") || !session.WaitQuiet()) {
        state.SkipWithError("the selector did not appear");
        return;
      }
      std::string keys;
      for (int i = 1; i < 1000; ++i) keys += "\x1B[B";
      const double cpu_before = CpuNanoseconds(session.ProgramPid());
      const auto start = std::chrono::steady_clock::now();
      session.Send(keys);
      // The bar on the last list row, on the last entry.
      if (!session.WaitFor([&] {
            return BarOnRow(session, 44) &&
                   session.RowText(44).find("PIC1999.BMP") != std::string::npos;
          })) {
        state.SkipWithError("the bar did not reach the end");
        return;
      }
      const double ms = std::chrono::duration<double, std::milli>(
                            std::chrono::steady_clock::now() - start)
                            .count();
      session.WaitQuiet(milliseconds{200});
      const std::string which = columns == 160 ? "with" : "without";
      state.counters[which + "_preview_ms"] = ms;
      state.counters[which + "_preview_cpu_ms"] =
          (CpuNanoseconds(session.ProgramPid()) - cpu_before) / 1e6;
    }
  }
}
BENCHMARK(BM_PreviewHeldDownOverAThousand)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The path of a program on PATH, or "" when there is none (the harness
// starts a program by its path).
std::string FindProgram(const char* name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    std::string candidate = std::string(rest.substr(0, colon)) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

// A directory 2,100 levels deep ("d/d/.../d", 4,200 bytes below the
// temporary directory, past the 4,096 a path may have), holding kPictures
// pictures, kept open: the harness starts the program there through
// /proc/self/fd, a path short enough for chdir. Removed with `root`.
struct DeepDirectory {
  TempDir root;
  std::unique_ptr<morvane::testing::DirFd> deepest;
};

std::unique_ptr<DeepDirectory> MakeDeepDirectory() {
  auto made = std::make_unique<DeepDirectory>();
  auto held =
      std::make_unique<morvane::testing::DirFd>(AT_FDCWD, made->root.path());
  for (int level = 0; level < 2100; ++level) {
    if (mkdirat(held->get(), "d", 0755) != 0) return nullptr;
    held = std::make_unique<morvane::testing::DirFd>(held->get(), "d");
  }
  for (int i = 0; i < kPictures; ++i) {
    morvane::testing::WriteAt(
        held->get(), "PIC" + std::to_string(100 + i) + ".BMP",
        MakeSampleBitmap(static_cast<unsigned>(i * 5 + 3)));
  }
  made->deepest = std::move(held);
  return made;
}

// What an strace log holds so far: every system call, and those that act on
// a picture (by its name, or on the descriptor opened by that name until it
// is closed).
struct CallCount {
  int calls = 0;
  int picture_calls = 0;
  // Writes to the terminal and looks for a waiting key without waiting
  // (ncurses also makes these while it sends a large update).
  int writes = 0;
  int polls = 0;
};

CallCount CountCalls(const std::string& log) {
  std::ifstream in(log);
  CallCount count;
  std::vector<std::string> picture_fds;
  for (std::string line; std::getline(in, line);) {
    // "PID name(args) = result"; a call cut in two by another process is
    // counted at its "<unfinished ...>" half.
    const std::size_t name_at = line.find(' ');
    if (name_at == std::string::npos) continue;
    const std::string_view call = std::string_view(line).substr(name_at + 1);
    if (call.starts_with("<...") || call.starts_with("+++") ||
        call.starts_with("---")) {
      continue;
    }
    ++count.calls;
    const std::size_t paren = call.find('(');
    if (paren == std::string_view::npos) continue;
    const std::string_view name = call.substr(0, paren);
    const std::string_view args = call.substr(paren + 1);
    if (name == "write" && args.starts_with("1,")) ++count.writes;
    if (name == "poll" && args.find("], 1, 0)") != std::string_view::npos) {
      ++count.polls;
    }
    if (call.find(".BMP\"") != std::string_view::npos) {
      ++count.picture_calls;
      const std::size_t equals = call.rfind("= ");
      if (name == "openat" && equals != std::string_view::npos &&
          call[equals + 2] != '-') {
        picture_fds.emplace_back(call.substr(equals + 2));
      }
      continue;
    }
    for (auto fd = picture_fds.begin(); fd != picture_fds.end(); ++fd) {
      if (args.starts_with(*fd + ",") || args.starts_with(*fd + ")")) {
        ++count.picture_calls;
        if (name == "close") picture_fds.erase(fd);
        break;
      }
    }
  }
  return count;
}

// Until the strace log has not grown for 200 ms: the program waits for a
// key (its screen can settle long before, as strace slows every call).
void WaitLogQuiet(PtySession& session, const std::string& log) {
  std::uintmax_t size = 0;
  for (;;) {
    session.WaitQuiet(milliseconds{200});
    std::error_code error;
    const std::uintmax_t now = std::filesystem::file_size(log, error);
    if (error || now == size) return;
    size = now;
  }
}

// System calls for one Down key, 2,100 levels deep (the C library cannot
// ask the kernel for a path that long and walks up the parents instead),
// with the preview of a different picture each time (160 columns) and
// without room for one (100 columns). Budget: at 160 columns no more than
// at 100 plus the calls on the picture itself.
void BM_PreviewSystemCallsPerDownDeep(benchmark::State& state) {
  const std::string strace = FindProgram("strace");
  if (strace.empty()) {
    state.SkipWithError("strace missing: apt-get install -y strace");
    return;
  }
  const std::unique_ptr<DeepDirectory> deep = MakeDeepDirectory();
  if (!deep) {
    state.SkipWithError("cannot make the deep directory");
    return;
  }
  const TempDir log_dir;
  const std::string log = log_dir.Join("trace");
  constexpr int kKeys = 30;
  for (auto _ : state) {
    for (const int columns : {160, 100}) {
      PtyOptions options = MorvaneAt(columns);
      options.working_directory =
          "/proc/self/fd/" + std::to_string(deep->deepest->get());
      options.argv = {strace, "-f", "-o", log, MORVANE_BINARY};
      PtySession session(options);
      if (!session.WaitForText("Selected : 0") || !session.WaitQuiet()) {
        state.SkipWithError("the selector did not appear");
        return;
      }
      // Onto the first picture, then down one picture at a time.
      session.Send("\x1B[B");
      WaitLogQuiet(session, log);
      const CallCount before = CountCalls(log);
      for (int key = 0; key < kKeys; ++key) {
        session.Send("\x1B[B");
        if (!session.WaitFor([&] { return BarOnRow(session, 5 + key + 1); })) {
          state.SkipWithError("the bar did not move");
          return;
        }
        WaitLogQuiet(session, log);
      }
      const CallCount after = CountCalls(log);
      const std::string at = std::to_string(columns);
      state.counters["calls_per_down_" + at] =
          static_cast<double>(after.calls - before.calls) / kKeys;
      state.counters["picture_calls_per_down_" + at] =
          static_cast<double>(after.picture_calls - before.picture_calls) /
          kKeys;
      state.counters["writes_per_down_" + at] =
          static_cast<double>(after.writes - before.writes) / kKeys;
      state.counters["polls_per_down_" + at] =
          static_cast<double>(after.polls - before.polls) / kKeys;
      session.Send("\x1B");
      session.WaitQuiet();
      session.Send("\x1B[D\r");
      session.WaitExit();
    }
  }
  state.counters["over_budget_per_down"] =
      state.counters["calls_per_down_160"] -
      state.counters["calls_per_down_100"] -
      state.counters["picture_calls_per_down_160"];
}
BENCHMARK(BM_PreviewSystemCallsPerDownDeep)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// CPU used while the list waits 5 seconds with a preview shown. Budget: 0.
void BM_PreviewIdleCpuFiveSeconds(benchmark::State& state) {
  auto session = MidPage(state, 160);
  if (!session) return;
  double used_ns = 0;
  for (auto _ : state) {
    const double before = CpuNanoseconds(session->ProgramPid());
    session->WaitQuiet(milliseconds{5000}, milliseconds{6000});
    used_ns = CpuNanoseconds(session->ProgramPid()) - before;
  }
  state.counters["idle_cpu_ms"] = used_ns / 1e6;
}
BENCHMARK(BM_PreviewIdleCpuFiveSeconds)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
