#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "app/batch_watch.hpp"

namespace morvane::app {

// How many sources of a batch converted, were skipped and failed.
struct BatchCounts {
  std::size_t converted = 0;
  std::size_t skipped = 0;
  std::size_t failed = 0;
};

// "morvane: 998 converted, 1 skipped, 2 failed", one line. Every count is
// there, also a 0, so that a script reads one form.
std::string SummaryLine(const BatchCounts& counts);

// --summary: counts the batch's sources and tells the line on `err` at
// its end.
class BatchSummary final : public BatchWatch {
 public:
  explicit BatchSummary(std::ostream& err) : err_(err) {}

  void Starting(std::string_view, std::size_t, std::size_t) override {}
  void Finished(bool converted) override;
  void Ended() override;

  const BatchCounts& counts() const { return counts_; }

 private:
  std::ostream& err_;
  BatchCounts counts_;
};

}  // namespace morvane::app
