#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "spectrum/zx0_parse.hpp"
#include "spectrum/zx0_tables.hpp"

// What both exact parses fill in position by position, from the end to the
// start, and the way back from those values to the blocks.
namespace morvane::spectrum::zx0 {

inline constexpr std::uint32_t kNoRun =
    std::numeric_limits<std::uint32_t>::max();

// How a position's after_any is reached: a copy from a new offset.
struct NewCopy {
  std::uint32_t run = kNoRun;  // the run it ends with, when it goes on to
                               // that run's `after`
  std::uint32_t length = 0;
  std::uint16_t offset = 0;
};

// The values of each position (see zx0_exact.cpp for what they mean).
struct PositionValues {
  explicit PositionValues(std::size_t size)
      : n(size),
        after_any(size + 1, kInf),
        after_copy(size + 1, kInf),
        literal_to(size + 1, 0),
        new_copy(size + 1),
        any_table(size + 1),
        copy_table(size + 1),
        least_repeat(size + 2, 2 * kInf) {}

  // after_copy at p from after_any there and at the positions after it: a
  // copy from a new offset, or a literal run and then one.
  void AfterCopy(std::size_t p) {
    after_copy[p] = after_any[p];
    if (p < n) {
      const Least literal =
          GammaSpanMin(any_table, p, 1, static_cast<std::uint32_t>(n - p));
      const std::uint32_t bits =
          literal.bits + 1 - 8 * static_cast<std::uint32_t>(p);
      if (bits < after_copy[p]) {
        after_copy[p] = bits;
        literal_to[p] = literal.m;
      }
    }
    any_table.Set(p, after_any[p] + 8 * static_cast<std::uint32_t>(p));
    copy_table.Set(p, after_copy[p]);
    least_repeat[p] = least_repeat[p + 1];
  }

  std::size_t n;
  std::vector<std::uint32_t> after_any, after_copy, literal_to;
  std::vector<NewCopy> new_copy;
  SuffixMin any_table;   // after_any + 8 p, for literal runs
  SuffixMin copy_table;  // after_copy
  // The least of a run's copy bits + 8 start over the runs at p or later.
  std::vector<std::uint32_t> least_repeat;
};

// The blocks, from the run the first literal run goes to (kNoRun for none)
// on. A run has its start, end, next (the run the literal from its end goes
// to, or kNoRun) and repeat_length (the copy from the last offset at its
// start).
template <typename Run>
std::vector<Step> TraceSteps(const PositionValues& values,
                             const std::vector<Run>& runs,
                             std::uint32_t start) {
  std::vector<Step> steps;
  std::uint16_t last = 1;
  enum class At { kAfterCopy, kAfterAny, kRunEnd, kRunStart } at;
  std::size_t p = 0;
  std::uint32_t r = start;
  auto literal_to = [&](std::size_t to) {
    steps.push_back(
        Step{Block::kLiteral, static_cast<std::uint32_t>(to - p), last});
    p = to;
  };
  if (r == kNoRun) {
    at = At::kAfterCopy;
  } else {
    literal_to(runs[r].start);
    at = At::kRunStart;
  }
  for (;;) {
    switch (at) {
      case At::kAfterCopy:
        if (p == values.n) return steps;
        if (values.literal_to[p] != 0 &&
            values.after_copy[p] < values.after_any[p]) {
          literal_to(p + values.literal_to[p]);
        }
        at = At::kAfterAny;
        break;
      case At::kAfterAny: {
        if (p == values.n) return steps;
        const NewCopy& how = values.new_copy[p];
        last = how.offset;
        steps.push_back(Step{Block::kNewOffset, how.length, last});
        p += how.length;
        r = how.run;
        at = r != kNoRun ? At::kRunEnd : At::kAfterCopy;
        break;
      }
      case At::kRunEnd:
        if (runs[r].next == kNoRun) {
          at = At::kAfterCopy;
        } else {
          r = runs[r].next;
          literal_to(runs[r].start);
          at = At::kRunStart;
        }
        break;
      case At::kRunStart: {
        const Run& run = runs[r];
        steps.push_back(Step{Block::kRepeat, run.repeat_length, last});
        p += run.repeat_length;
        at = p == run.end ? At::kRunEnd : At::kAfterCopy;
        break;
      }
    }
  }
}

}  // namespace morvane::spectrum::zx0
