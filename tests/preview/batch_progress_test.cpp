#include "preview/batch_progress.hpp"

#include <gtest/gtest.h>

#include <string>

#include "preview/preview_pane.hpp"

namespace morvane::preview {
namespace {

using std::chrono::milliseconds;

TEST(BatchProgressTest, ClockTexts) {
  const std::pair<long long, std::string> kCases[] = {
      {0, "0:00"},
      {999, "0:00"},
      {1000, "0:01"},
      {59'999, "0:59"},
      {60'000, "1:00"},
      {754'000, "12:34"},
      {3'600'000, "1:00:00"},
      {3'723'000, "1:02:03"},
      {-5, "0:00"},
  };
  for (const auto& [ms, text] : kCases) {
    EXPECT_EQ(ClockText(milliseconds(ms)), text) << ms;
  }
}

TEST(BatchProgressTest, TheTimeLeftGoesAtThePaceSoFar) {
  EXPECT_EQ(TimeLeft({0, 10, "a.bmp", milliseconds(500)}), std::nullopt);
  EXPECT_EQ(TimeLeft({1, 10, "b.bmp", milliseconds(500)}), milliseconds(4500));
  EXPECT_EQ(TimeLeft({4, 10, "e.bmp", milliseconds(2000)}), milliseconds(3000));
  EXPECT_EQ(TimeLeft({10, 10, "", milliseconds(7000)}), milliseconds(0));
}

// The count, the bar with its share, the file and the times, each on its
// own row and never to the row's last cell; a narrow area gets the shorter
// forms.
TEST(BatchProgressTest, DrawsTheCountTheBarTheFileAndTheTimes) {
  text::TextScreen screen(79, 50);
  const BatchProgress batch{352, 1000, "LOGO.bmp", milliseconds(12'400)};
  DrawBatchProgress(screen, batch, true);
  const auto trimmed = [&](int row) {
    std::string text = screen.RowText(row);
    return text.erase(text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(trimmed(1), "352 of 1000 files done");
  // 60 cells of bar: 21 of them done (35 %).
  std::string bar;
  for (int i = 0; i < 60; ++i) bar += i < 21 ? "\u2588" : "\u2591";
  EXPECT_EQ(trimmed(2), bar + " 35%");
  EXPECT_EQ(screen.At(1, 2).attribute, kBarDoneAttribute);
  EXPECT_EQ(screen.At(22, 2).attribute, kBarLeftAttribute);
  EXPECT_EQ(screen.At(62, 2).attribute, kPreviewTextAttribute);
  EXPECT_EQ(trimmed(3), "File : LOGO.bmp");
  EXPECT_EQ(trimmed(4), "Time so far 0:12, about 0:22 left");
  for (int row = 5; row <= 50; ++row) EXPECT_EQ(trimmed(row), "") << row;

  text::TextScreen narrow(32, 25);
  DrawBatchProgress(narrow, batch, false);
  const auto narrow_row = [&](int row) {
    std::string text = narrow.RowText(row);
    return text.erase(text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(narrow_row(1), "352 of 1000 files done");
  // 27 cells of ASCII bar and " 35%" in the 31 a row may take.
  EXPECT_EQ(narrow_row(2), std::string(9, '#') + std::string(18, '-') + " 35%");
  EXPECT_EQ(narrow_row(4), "0:12 so far, 0:22 left");
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(narrow.At(32, row).glyph, " ") << row;
  }

  // Before the first file is done there is no estimate yet.
  DrawBatchProgress(narrow, {0, 2, "A.BMP", milliseconds(10)}, false);
  EXPECT_EQ(narrow_row(1), "0 of 2 files done");
  EXPECT_EQ(narrow_row(2), std::string(28, '-') + " 0%");
  EXPECT_EQ(narrow_row(4), "Time so far 0:00");
}

}  // namespace
}  // namespace morvane::preview
