#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/program_driver.hpp"
#include "selector/dir_list.hpp"
#include "support/scripted_keys.hpp"
#include "support/temp_dir.hpp"
#include "text/console.hpp"
#include "text/io_status.hpp"

namespace morvane::app {
namespace {

using testing::CurrentDirectory;
using testing::TempDir;

// Told when the list is shown and left; remembers the entry under the bar
// when it is shown.
class RecordingWatcher : public ListWatcher {
 public:
  void ListShown(const selector::SelectorState& state) override {
    shown = true;
    names_when_shown.push_back(
        state.list.EntryCount() > 0
            ? std::string(state.list.At(state.cursor_index).name)
            : "");
  }
  void ListLeft() override { shown = false; }

  bool shown = false;
  std::vector<std::string> names_when_shown;
};

// Keys from a script; each wait notes whether the list was shown.
class NotingKeys : public text::KeySource {
 public:
  NotingKeys(const RecordingWatcher& watcher, std::deque<text::PcKey> keys)
      : watcher_(watcher), keys_(std::move(keys)) {}

  bool KeyReady() override { return !keys_.empty(); }
  text::PcKey WaitForKey() override {
    shown_at_wait.push_back(watcher_.shown);
    if (keys_.empty()) throw testing::ScriptExhausted();
    const text::PcKey key = keys_.front();
    keys_.pop_front();
    return key;
  }

  std::vector<bool> shown_at_wait;

 private:
  const RecordingWatcher& watcher_;
  std::deque<text::PcKey> keys_;
};

constexpr text::PcKey kDown{0, 0x50};
constexpr text::PcKey kRight{0, 0x4D};
constexpr text::PcKey kEnter{'\r', 0};
constexpr text::PcKey kSpace{' ', 0};
constexpr text::PcKey kEsc{0x1B, 0};

// The preview works only while the list takes keys: not while a rejected
// file's message waits for a key, nor during the quit question.
TEST(ListWatcherTest, IsToldExactlyWhileTheListTakesKeys) {
  TempDir dir;
  dir.Write("bad.bmp", std::string(100, 'x'));
  const CurrentDirectory here(dir.path());
  RecordingWatcher watcher;
  NotingKeys keys(watcher,
                  {kDown, kEnter, kSpace, kEsc, kEnter, kEsc, kRight, kEnter});
  text::IoStatus io;
  text::Console console(text::kScreenMode25Rows, keys, nullptr, io);
  selector::SelectorState state;
  RunProgramDriver(console, state, {}, &watcher);

  // List, list, the rejection's "Press any key.", the list, the question
  // (No), the list, the question, Yes.
  EXPECT_EQ(keys.shown_at_wait, (std::vector<bool>{true, true, false, true,
                                                   false, true, false, false}));
  EXPECT_FALSE(watcher.shown);
  // Each time the list comes back it is read afresh.
  EXPECT_EQ(watcher.names_when_shown.size(), 3u);
}

}  // namespace
}  // namespace morvane::app
