// The selector's share of one Down key on the virtual screen: DrawList over a
// page of a 1,000-entry list with the bar one row further, as each key does,
// and the rows it leaves marked for the terminal to compare.

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "selector/dir_list.hpp"
#include "selector/file_selector.hpp"
#include "support/known_list.hpp"
#include "text/console.hpp"
#include "text/io_status.hpp"
#include "text/key_source.hpp"

namespace {

using morvane::text::Console;
using morvane::text::PcKey;

class NoKeys : public morvane::text::KeySource {
 public:
  bool KeyReady() override { return false; }
  PcKey WaitForKey() override { return {}; }
};

morvane::selector::SelectorState ThousandEntries() {
  using morvane::selector::KnownEntry;
  // 30.12 2026 5:31, as the entries' known facts.
  const morvane::platform::PackedDateTime time =
      morvane::platform::PackDateTime({2026, 12, 30, 5, 31, 0});
  std::vector<KnownEntry> entries;
  entries.push_back({"..", true, morvane::platform::EntryFacts{0, time}});
  for (int i = 1; i < 1000; ++i) {
    entries.push_back({"PICTURE" + std::to_string(10000 + i) + ".BMP", false,
                       morvane::platform::EntryFacts{6206, time}});
  }
  morvane::selector::SelectorState state;
  state.list_rows = 16;
  state.list = morvane::selector::KnownList(entries);
  return state;
}

void BM_DrawListForOneDownKey(benchmark::State& state) {
  NoKeys keys;
  morvane::text::IoStatus io;
  Console console(morvane::text::kScreenMode25Rows, keys, nullptr, io);
  auto selector = ThousandEntries();
  selector.top_index = 1;
  selector.cursor_index = 8;
  morvane::selector::DrawFrame(selector, console);
  morvane::selector::DrawList(selector, console);
  for (auto _ : state) {
    selector.cursor_index = selector.cursor_index == 8 ? 9 : 8;
    console.Screen().ForgetChanges();
    morvane::selector::DrawList(selector, console);
  }
  int changed_rows = 0;
  for (int row = 1; row <= console.Screen().Rows(); ++row) {
    changed_rows += console.Screen().RowChanged(row) ? 1 : 0;
  }
  state.counters["changed_rows"] = changed_rows;
}
BENCHMARK(BM_DrawListForOneDownKey);

}  // namespace

BENCHMARK_MAIN();
