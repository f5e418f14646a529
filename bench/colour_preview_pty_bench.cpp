// The preview in colour through a pseudo-terminal read by libvterm: what a
// Down key costs on the wire among colour screens (in 24-bit and 256
// colours, against today's monochrome bitmaps), what waiting costs with a
// flashing screen shown and without, and a batch of 1,000 files with its
// progress beside the list against the same batch at 80 columns.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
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

std::size_t LineOffset(int y) {
  return static_cast<std::size_t>((y % 8) * 256 + (y / 8 % 8) * 32 +
                                  (y / 64) * 2048);
}

// A 6912-byte screen of the bitmap `seed` gives, its cells in attributes of
// their own: FLASH set in the first `flashing` of them.
std::string ColourScreen(unsigned seed, int flashing) {
  const std::string bitmap = MakeSampleBitmap(seed);
  std::string screen(6912, '\0');
  // The sample bitmaps are 62-byte headers and rows bottom-up, index 0 ink.
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 32; ++x) {
      screen[LineOffset(y) + static_cast<std::size_t>(x)] = static_cast<char>(
          ~bitmap[62 + static_cast<std::size_t>((191 - y) * 32 + x)]);
    }
  }
  unsigned state = seed * 2654435761u + 1;
  for (std::size_t cell = 0; cell < 768; ++cell) {
    state = state * 1103515245u + 12345u;
    screen[6144 + cell] = static_cast<char>(
        ((state >> 16) & 0x7F) |
        (cell < static_cast<std::size_t>(flashing) ? 0x80 : 0));
  }
  return screen;
}

// The directories the benchmarks list, made once for the run.
const TempDir& Directory(bool colour) {
  static const TempDir* dirs[2] = {};
  if (dirs[colour] == nullptr) {
    auto* made = new TempDir;
    for (int i = 0; i < kPictures; ++i) {
      const auto seed = static_cast<unsigned>(i * 5 + 3);
      const std::string name = "PIC" + std::to_string(100 + i);
      if (colour) {
        made->Write(name + ".scr", ColourScreen(seed, 0));
      } else {
        made->Write(name + ".BMP", MakeSampleBitmap(seed));
      }
    }
    made->Write("ALLFLASH.scr", ColourScreen(7, 768));
    made->Write("FEWFLASH.scr", ColourScreen(8, 12));
    dirs[colour] = made;
  }
  return *dirs[colour];
}

// 0: today's bitmaps; 1: colour screens in 24-bit colour; 2: in 256.
PtyOptions MorvaneAt(int columns, int form, int rows = 50) {
  PtyOptions options;
  options.argv = {MORVANE_BINARY};
  if (form != 0) options.argv.push_back("--screens");
  options.env.emplace_back(
      "COLORTERM",
      form == 1 ? std::optional<std::string>("truecolor") : std::nullopt);
  options.working_directory = Directory(form != 0).path();
  options.columns = columns;
  options.rows = rows;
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

std::unique_ptr<PtySession> MidPage(benchmark::State& state, int columns,
                                    int form) {
  auto session = std::make_unique<PtySession>(MorvaneAt(columns, form));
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

// A cell as it is shown: its text and its colours.
std::string Shown(const PtySession& session, int column, int row) {
  const morvane::testing::PtyCell cell = session.CellAt(column, row);
  std::string shown = cell.text + std::to_string(cell.foreground) + "/" +
                      std::to_string(cell.background);
  for (int i = 0; i < 3; ++i) {
    shown += "," + std::to_string(cell.foreground_rgb[i]) + "," +
             std::to_string(cell.background_rgb[i]);
  }
  return shown;
}

std::vector<std::string> SideCells(const PtySession& session) {
  std::vector<std::string> cells;
  for (int row = 1; row <= session.Rows(); ++row) {
    for (int column = 82; column <= session.Columns(); ++column) {
      cells.push_back(Shown(session, column, row));
    }
  }
  return cells;
}

// Bytes for one Down or Up key in the middle of a page, the preview of a
// different picture each time, against the same keys at 80 columns: the
// list's part (the same as without the preview) and the preview's, per
// side cell whose character or colours changed.
void BM_BytesForOneDownKey(benchmark::State& state) {
  const int form = static_cast<int>(state.range(0));
  auto wide = MidPage(state, 160, form);
  auto narrow = MidPage(state, 80, form);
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
      const std::vector<std::string> before = SideCells(*session);
      const std::size_t bytes_before = session->BytesReceived();
      session->Send(key);
      if (!session->WaitFor([&] { return BarOnRow(*session, target); }) ||
          !session->WaitQuiet(milliseconds{60})) {
        state.SkipWithError("no update");
        return;
      }
      const std::size_t bytes = session->BytesReceived() - bytes_before;
      if (session == wide.get()) {
        wide_bytes += bytes;
        const std::vector<std::string> after = SideCells(*session);
        for (std::size_t i = 0; i < after.size(); ++i) {
          if (after[i] != before[i]) ++changed_cells;
        }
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
  const double preview_bytes =
      static_cast<double>(wide_bytes) - static_cast<double>(narrow_bytes);
  state.counters["list_bytes_per_key_80"] =
      per_key(static_cast<double>(narrow_bytes));
  state.counters["bytes_per_key_160"] =
      per_key(static_cast<double>(wide_bytes));
  state.counters["preview_bytes_per_key"] = per_key(preview_bytes);
  state.counters["changed_cells_per_key"] =
      per_key(static_cast<double>(changed_cells));
  state.counters["preview_bytes_per_changed_cell"] =
      preview_bytes / static_cast<double>(changed_cells);
}
BENCHMARK(BM_BytesForOneDownKey)
    ->ArgName("form")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

// The program's CPU while it waits 5 s for a key with a screen shown in
// 24-bit colour at 160 x 50 (1:2) or 210 x 55 (1:1): one that does not
// flash (nothing at all to do), one whose 12 cells flash and one whose
// every cell does (a swap every 320 ms), in milliseconds of CPU per second.
void BM_WaitingFiveSeconds(benchmark::State& state) {
  const int flashing = static_cast<int>(state.range(0));
  const int columns = static_cast<int>(state.range(1));
  const int rows = columns >= 209 ? 55 : 50;
  PtySession session(MorvaneAt(columns, 1, rows));
  if (!session.WaitForText("Selected : 0") || !session.WaitQuiet()) {
    state.SkipWithError("the selector did not appear");
    return;
  }
  // "..", ALLFLASH.scr, FEWFLASH.scr, PIC100.scr.
  const char* const keys[] = {"\x1B[B\x1B[B\x1B[B", "\x1B[B\x1B[B", "\x1B[B"};
  const char* const captions[] = {"1:", "12 cells flash", "768 cells flash"};
  session.Send(keys[flashing]);
  if (!session.WaitForText(captions[flashing]) || !session.WaitQuiet()) {
    state.SkipWithError("the preview did not appear");
    return;
  }
  double cpu_ms = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const double before = CpuNanoseconds(session.ProgramPid());
    const std::size_t bytes_before = session.BytesReceived();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Read what comes meanwhile, as a terminal would.
    while (std::chrono::steady_clock::now() < end) {
      session.WaitQuiet(milliseconds{1000}, milliseconds{1000});
    }
    cpu_ms += (CpuNanoseconds(session.ProgramPid()) - before) / 1e6;
    bytes += session.BytesReceived() - bytes_before;
  }
  const double seconds = 5.0 * static_cast<double>(state.iterations());
  state.counters["cpu_ms_per_s"] = cpu_ms / seconds;
  state.counters["bytes_per_s"] = static_cast<double>(bytes) / seconds;
}
BENCHMARK(BM_WaitingFiveSeconds)
    ->ArgNames({"flashing", "columns"})
    ->Args({0, 160})
    ->Args({1, 160})
    ->Args({1, 210})
    ->Args({2, 160})
    ->Args({2, 210})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 1,000 marked bitmaps converted with one Enter at 160 x 50, the batch's
// progress beside the list, against the same at 80 x 50, where only the
// message window shows it; in turns, from the key to the list standing
// again. Budget: 1.05x.
constexpr int kBatchFiles = 1000;

const TempDir& BatchDirectory() {
  static const TempDir* dir = [] {
    if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
    auto* made = new TempDir;
    for (int i = 0; i < kBatchFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "p%04d.bmp", i);
      made->Write(name, MakeSampleBitmap(static_cast<unsigned>(i)));
    }
    return made;
  }();
  return *dir;
}

void BM_BatchOfAThousandWithProgress(benchmark::State& state) {
  std::unique_ptr<PtySession> sessions[2];
  for (int i = 0; i < 2; ++i) {
    PtyOptions options;
    options.argv = {MORVANE_BINARY};
    options.working_directory = BatchDirectory().path();
    options.columns = i == 0 ? 160 : 80;
    options.rows = 50;
    sessions[i] = std::make_unique<PtySession>(options);
    if (!sessions[i]->WaitForText("Selected : 0") ||
        !sessions[i]->WaitQuiet()) {
      state.SkipWithError("the list did not appear");
      return;
    }
  }
  double ms[2] = {};
  double cpu_ms[2] = {};
  for (auto _ : state) {
    for (int i = 0; i < 2; ++i) {
      PtySession& session = *sessions[i];
      session.Send("\x1B[F");
      session.Send("+");
      if (!session.WaitForText("Selected : " + std::to_string(kBatchFiles)) ||
          !session.WaitQuiet(milliseconds{50})) {
        state.SkipWithError("the files were not marked");
        return;
      }
      const double cpu_before = CpuNanoseconds(session.ProgramPid());
      const auto start = std::chrono::steady_clock::now();
      session.Send("\r");
      if (!session.WaitFor(
              [&] {
                return session.RowText(46).starts_with("File : p0999.bmp") &&
                       session.ScreenText().find("Selected : 0 ") !=
                           std::string::npos;
              },
              milliseconds{120'000})) {
        state.SkipWithError("the batch did not end");
        return;
      }
      ms[i] += std::chrono::duration<double, std::milli>(
                   std::chrono::steady_clock::now() - start)
                   .count();
      session.WaitQuiet(milliseconds{50});
      cpu_ms[i] += (CpuNanoseconds(session.ProgramPid()) - cpu_before) / 1e6;
    }
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["with_progress_ms"] = ms[0] / runs;
  state.counters["without_ms"] = ms[1] / runs;
  state.counters["ratio"] = ms[0] / ms[1];
  state.counters["with_progress_cpu_ms"] = cpu_ms[0] / runs;
  state.counters["without_cpu_ms"] = cpu_ms[1] / runs;
}
BENCHMARK(BM_BatchOfAThousandWithProgress)
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
