// ScanDirectory of a directory of many .bmp files: the time of one scan and
// the heap the finished list keeps per entry.
//
//   scan_directory_bench                      Google Benchmark runs
//   scan_directory_bench --make-files DIR N   fills DIR with N empty .bmp files
//   scan_directory_bench --scan-once DIR      one scan of DIR, then exit;
//   prints
//                                             the entries and bytes per entry
//
// scan_directory.sh uses the last two to compare a whole process with ls -l.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "selector/dir_list.hpp"
#include "selector/dir_listing.hpp"

namespace {

namespace fs = std::filesystem;
using morvane::selector::FreeDirList;
using morvane::selector::ScanDirectory;
using morvane::selector::SelectorState;

constexpr long kDefaultFiles = 100'000;

// Names like the pictures of a real collection, longer than the 15 bytes a
// std::string keeps without a heap block.
std::string PictureName(long index) {
  char name[32];
  std::snprintf(name, sizeof name, "picture_%06ld.bmp", index);
  return name;
}

bool MakeFiles(const fs::path& directory, long count) {
  fs::create_directories(directory);
  for (long i = 0; i < count; ++i) {
    const fs::path path = directory / PictureName(i);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) return false;
    ::close(fd);
  }
  return true;
}

// Large blocks (the entry array) come from mmap and are counted apart.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

struct ScanFigures {
  std::size_t entries = 0;
  double bytes_per_entry = 0;
};

// Scans the current directory once; the heap the list keeps afterwards,
// divided by its entries. The search's own buffers are gone by then, so this
// is what the list costs while the selector shows it.
ScanFigures ScanOnceAndMeasure(SelectorState& state) {
  const std::size_t before = HeapInUse();
  ScanDirectory(state, "*.bmp");
  const std::size_t after = HeapInUse();
  ScanFigures figures;
  figures.entries = state.list.EntryCount();
  if (figures.entries > 0) {
    figures.bytes_per_entry = static_cast<double>(after - before) /
                              static_cast<double>(figures.entries);
  }
  return figures;
}

// The directory for the Google Benchmark runs, made once and removed at exit.
class BenchDirectory {
 public:
  explicit BenchDirectory(long files) {
    std::string pattern =
        (fs::temp_directory_path() / "morvane-scan-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    if (!MakeFiles(path_, files)) std::abort();
  }
  ~BenchDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void BM_ScanDirectory(benchmark::State& bench_state) {
  const long files = bench_state.range(0);
  BenchDirectory directory(files);
  const fs::path saved = fs::current_path();
  fs::current_path(directory.path());
  SelectorState state;
  ScanFigures figures;
  for (auto _ : bench_state) {
    FreeDirList(state);
    figures = ScanOnceAndMeasure(state);
    benchmark::DoNotOptimize(state.list.EntryCount());
  }
  FreeDirList(state);
  fs::current_path(saved);
  bench_state.counters["entries"] = static_cast<double>(figures.entries);
  bench_state.counters["bytes_per_entry"] = figures.bytes_per_entry;
  bench_state.SetItemsProcessed(bench_state.iterations() * files);
}
BENCHMARK(BM_ScanDirectory)
    ->Arg(1'000)
    ->Arg(kDefaultFiles)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--make-files") == 0) {
    return MakeFiles(argv[2], std::atol(argv[3])) ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--scan-once") == 0) {
    if (::chdir(argv[2]) != 0) {
      std::perror(argv[2]);
      return 1;
    }
    SelectorState state;
    const ScanFigures figures = ScanOnceAndMeasure(state);
    std::printf("entries %zu bytes_per_entry %.1f\n", figures.entries,
                figures.bytes_per_entry);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
