/*
 * Draws the progress of a running batch as up to four text rows, and works out the clock texts and
 * the time estimate they show. DrawBatchProgress clears the whole area, then writes row by row,
 * giving Fitting several wordings of a line so that a narrow area gets a shorter one. The screen's
 * text window and attribute are shared state: each row narrows the window to itself, and the whole
 * area is set again at the end.
 */
#include "preview/batch_progress.hpp"

#include <algorithm>

#include "preview/preview_pane.hpp"
#include "text/display_text.hpp"

namespace morvane::preview {
namespace {

// The widest bar drawn: wider says no more.
constexpr int kLongestBar = 60;

void WriteRow(text::TextScreen& screen, int row, std::string_view text,
              text::TextAttribute attribute = kPreviewTextAttribute) {
  // On a short area the lower rows drop out here.
  if (row > screen.Rows()) return;
  screen.SetTextWindow(1, row, screen.Columns(), row);
  screen.SetAttribute(attribute);
  screen.WriteText(text::FitToCells(
      text, std::min(text::CellWidth(text), screen.Columns() - 1)));
}

// The longest of `forms` that fits `cells`, else the last cut to them.
std::string Fitting(std::initializer_list<std::string> forms, int cells) {
  // The forms must come longest first, and at least one must be given, as the last is the
  // fallback.
  for (const std::string& form : forms) {
    if (text::CellWidth(form) <= cells) return form;
  }
  return text::FitToCells(*(forms.end() - 1), cells);
}

}  // namespace

std::string ClockText(std::chrono::milliseconds time) {
  // A negative time counts as 0. For 3,723,000 ms: 3723 seconds, 1 hour, 62 % 60 = 2 minutes and 3
  // seconds, so "1:02:03".
  const long long seconds = std::max<long long>(time.count(), 0) / 1000;
  const long long hours = seconds / 3600;
  const long long minutes = seconds / 60 % 60;
  const std::string second_digits =
      (seconds % 60 < 10 ? "0" : "") + std::to_string(seconds % 60);
  if (hours == 0) return std::to_string(minutes) + ":" + second_digits;
  return std::to_string(hours) + ":" + (minutes < 10 ? "0" : "") +
         std::to_string(minutes) + ":" + second_digits;
}

std::optional<std::chrono::milliseconds> TimeLeft(const BatchProgress& batch) {
  if (batch.done == 0 || batch.done > batch.total) return std::nullopt;
  const auto left = static_cast<long long>(batch.total - batch.done);
  // Multiplied before dividing, to keep the precision: 2 of 5 files in 6000 ms gives 6000 * 3 / 2
  // = 9000 ms.
  return std::chrono::milliseconds(batch.elapsed.count() * left /
                                   static_cast<long long>(batch.done));
}

void DrawBatchProgress(text::TextScreen& screen, const BatchProgress& batch,
                       bool unicode) {
  screen.SetTextWindow(1, 1, screen.Columns(), screen.Rows());
  screen.SetAttribute(kPreviewTextAttribute);
  screen.ClearWindow();
  screen.HideCursor();
  const int cells = screen.Columns() - 1;
  if (cells < 1) return;
  // Held to the total so that neither share nor bar passes its end; TimeLeft reads the unclamped
  // count and gives no estimate then.
  const std::size_t done = std::min(batch.done, batch.total);

  WriteRow(
      screen, 1,
      Fitting({std::to_string(done) + " of " +
                   text::Plural(batch.total, "file", "files") + " done",
               std::to_string(done) + " of " + std::to_string(batch.total)},
              cells));

  // The bar, and the share done after it.
  const std::size_t percent = batch.total == 0 ? 100 : done * 100 / batch.total;
  const std::string share = " " + std::to_string(percent) + "%";
  // In 40 columns, 2 of 5 files leave 39 - 4 = 35 cells of bar, 14 of them filled. In a very
  // narrow area this falls to 0 or below, and the row stays blank.
  const int bar = std::min(kLongestBar, cells - static_cast<int>(share.size()));
  if (bar > 0 && screen.Rows() >= 2) {
    const int filled =
        batch.total == 0
            ? bar
            : static_cast<int>(done * static_cast<std::size_t>(bar) /
                               batch.total);
    std::string done_part;
    std::string left_part;
    for (int i = 0; i < bar; ++i) {
      (i < filled ? done_part : left_part) +=
          unicode ? (i < filled ? "\u2588" : "\u2591")
                  : (i < filled ? "#" : "-");
    }
    screen.SetTextWindow(1, 2, screen.Columns(), 2);
    screen.SetAttribute(kBarDoneAttribute);
    screen.WriteText(done_part);
    screen.SetAttribute(kBarLeftAttribute);
    screen.WriteText(left_part);
    screen.SetAttribute(kPreviewTextAttribute);
    screen.WriteText(share);
  }

  // Between files the row stays blank from the clearing above.
  if (!batch.current.empty()) {
    WriteRow(screen, 3, Fitting({"File : " + batch.current}, cells));
  }

  const std::string so_far = ClockText(batch.elapsed);
  if (const std::optional<std::chrono::milliseconds> left = TimeLeft(batch)) {
    const std::string left_text = ClockText(*left);
    WriteRow(
        screen, 4,
        Fitting({"Time so far " + so_far + ", about " + left_text + " left",
                 so_far + " so far, " + left_text + " left",
                 so_far + " + " + left_text},
                cells));
  } else {
    WriteRow(screen, 4, Fitting({"Time so far " + so_far, so_far}, cells));
  }
  screen.SetTextWindow(1, 1, screen.Columns(), screen.Rows());
  screen.SetAttribute(kPreviewTextAttribute);
}

}  // namespace morvane::preview
