// The message window during a batch of the list: each file's lines shown as
// they come, at most every 50 ms by the batch's clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/window_report.hpp"
#include "support/scripted_keys.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bitmaps.hpp"
#include "text/console.hpp"
#include "text/io_status.hpp"

namespace morvane::app {
namespace {

using Clock = ListBatch::Clock;
using std::chrono::milliseconds;
using testing::TempDir;

// What each presentation showed, and when by the batch's clock.
struct Shown {
  Clock::time_point when;
  std::string file_row;
};

class RecordingDisplay : public text::Display {
 public:
  explicit RecordingDisplay(const Clock::time_point& now) : now_(now) {}
  void Present(const text::TextScreen& screen) override {
    shown_.push_back({now_, screen.RowText(21)});
  }
  const std::vector<Shown>& shown() const { return shown_; }

 private:
  const Clock::time_point& now_;
  std::vector<Shown> shown_;
};

std::string Name(int index) {
  char name[16];
  std::snprintf(name, sizeof name, "p%02d.bmp", index);
  return name;
}

class BatchDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kFiles; ++i) {
      dir_.Write(
          Name(i),
          testing::AsText(testing::MakeBitmap(testing::AsymmetricPicture())));
    }
  }
  // Converts every file in one batch whose clock moves on by `step` each
  // time it is read.
  void ConvertAll(milliseconds step) {
    ListBatch batch([this, step] { return now_ += step; });
    for (int i = 0; i < kFiles; ++i) {
      ConvertChosenFile(console_, 25, convert::SourceFile(dir_.Join(Name(i))),
                        {}, &batch);
    }
  }

  static constexpr int kFiles = 12;
  TempDir dir_;
  Clock::time_point now_;
  text::IoStatus io_;
  testing::ScriptedKeys keys_;
  RecordingDisplay display_{now_};
  text::Console console_{text::kScreenMode25Rows, keys_, &display_, io_};
};

// Fault: a batch showed nothing until it ended, when the list came back
// with the last file's lines; 3,000 files on a slow disk looked frozen.
// Now each file's lines are shown as they come, never sooner than 50 ms
// after the last showing.
TEST_F(BatchDisplayTest, EachFilesLinesAreShownAtMostEveryFiftyMilliseconds) {
  ConvertAll(milliseconds{10});
  const std::vector<Shown>& shown = display_.shown();
  // Four lines a file, each a look at the clock: every file takes 40 ms.
  ASSERT_GE(shown.size(), 8u);
  int last_file = -1;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(shown[i].when - shown[i - 1].when, milliseconds{50}) << i;
    }
    int file = -1;
    ASSERT_EQ(std::sscanf(shown[i].file_row.c_str(), "File : p%d.bmp", &file),
              1)
        << shown[i].file_row;
    EXPECT_GE(file, last_file) << "the files in their order";
    last_file = file;
  }
  EXPECT_GE(last_file, kFiles - 2) << "shown up to the end";
}

// A batch that goes faster than the eye is not slowed by drawing.
TEST_F(BatchDisplayTest, AFastBatchIsNotDrawn) {
  ConvertAll(milliseconds{0});
  EXPECT_TRUE(display_.shown().empty());
  EXPECT_EQ(console_.Screen().RowText(21).substr(0, 14), "File : p11.bmp");
}

}  // namespace
}  // namespace morvane::app
