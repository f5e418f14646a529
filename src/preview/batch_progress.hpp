#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "text/text_screen.hpp"

namespace morvane::preview {

// A batch of conversions as the area beside the list shows it while it
// runs.
struct BatchProgress {
  // Files finished, converted or not, of the files chosen.
  std::size_t done = 0;
  std::size_t total = 0;
  // The name of the file being converted, showable; empty between files.
  std::string current;
  // Since the batch began.
  std::chrono::milliseconds elapsed{0};
};

// A time as "0:07", "12:34" or "1:02:03", whole seconds.
std::string ClockText(std::chrono::milliseconds time);

// The time the files not yet finished will take at the pace of those that
// are; none before the first is finished.
std::optional<std::chrono::milliseconds> TimeLeft(const BatchProgress& batch);

// The bar's colours: light cyan for what is done, dark grey for the rest.
inline constexpr text::TextAttribute kBarDoneAttribute = 0x0B;
inline constexpr text::TextAttribute kBarLeftAttribute = 0x08;

// Draws the batch on `screen`, the whole area, cleared first: the count
// ("2 of 5 files done"), a bar with the part done, the file being
// converted, and the time so far with the estimate of the time left. The
// bar is of block characters, or of ASCII without `unicode`. Nothing fills
// a row to its last cell.
void DrawBatchProgress(text::TextScreen& screen, const BatchProgress& batch,
                       bool unicode);

}  // namespace morvane::preview
