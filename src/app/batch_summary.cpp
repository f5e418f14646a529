/*
 * Tallies each finished source as converted or failed, and when the batch ends writes the counts
 * as one line to the error stream, flushed at once.
 */
#include "app/batch_summary.hpp"

namespace morvane::app {

std::string SummaryLine(const BatchCounts& counts) {
  return "morvane: " + std::to_string(counts.converted) + " converted, " +
         std::to_string(counts.skipped) + " skipped, " +
         std::to_string(counts.failed) + " failed\n";
}

void BatchSummary::Finished(bool converted) {
  ++(converted ? counts_.converted : counts_.failed);
}

void BatchSummary::Ended() {
  err_ << SummaryLine(counts_);
  err_.flush();
}

}  // namespace morvane::app
