// A whole directory search over 200,000 entries, as a listing of a very large
// directory does it: one pass for every name and one for "*.bmp".

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dir_search.hpp"

namespace {

using morvane::platform::DirectorySearch;
using morvane::platform::kAttrAll;
using morvane::platform::SearchRecord;

constexpr int kEntries = 200'000;

// A temporary directory full of empty files, half of them ".bmp", removed at
// exit; the search runs with it as the current directory.
class LargeDirectory {
 public:
  LargeDirectory() {
    const char* base = std::getenv("TMPDIR");
    path_ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
            "/morvane-bench-XXXXXX";
    if (mkdtemp(path_.data()) == nullptr) std::abort();
    saved_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (saved_ < 0 || chdir(path_.c_str()) != 0) std::abort();
    for (int i = 0; i < kEntries; ++i) {
      // Mixed case and an unsorted creation order, as real names come.
      const std::string name = (i % 3 == 0 ? "Pic" : "pic") +
                               std::to_string((i * 7919) % kEntries) +
                               (i % 2 == 0 ? ".bmp" : ".txt");
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) std::abort();
      close(fd);
    }
  }
  ~LargeDirectory() {
    if (DIR* dir = opendir(".")) {
      while (const dirent* entry = readdir(dir)) {
        unlink(entry->d_name);
      }
      closedir(dir);
    }
    if (fchdir(saved_) != 0) std::abort();
    close(saved_);
    rmdir(path_.c_str());
  }

 private:
  std::string path_;
  int saved_ = -1;
};

void SearchWhole(benchmark::State& state, const char* pattern) {
  static LargeDirectory directory;
  std::int64_t yielded = 0;
  for (auto _ : state) {
    DirectorySearch search;
    SearchRecord record;
    for (int error = search.FindFirstEntry(pattern, kAttrAll, record);
         error == 0; error = search.FindNextEntry(record)) {
      ++yielded;
    }
    benchmark::DoNotOptimize(record.name.data());
  }
  state.SetItemsProcessed(yielded);
}

void BM_SearchEveryName(benchmark::State& state) { SearchWhole(state, "*.*"); }
void BM_SearchBitmaps(benchmark::State& state) { SearchWhole(state, "*.bmp"); }

BENCHMARK(BM_SearchEveryName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchBitmaps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
