#include "spectrum/zx0_exact.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <queue>

#include "spectrum/zx0.hpp"
#include "spectrum/zx0_bits.hpp"
#include "spectrum/zx0_tables.hpp"

// How the shortest stream is found.
//
// For an offset o, a run is a stretch [start, end) where each byte equals the
// one o back. Three rules hold in every shortest stream, since breaking one
// can always be mended for fewer bits:
// - a copy that the next byte would still extend is followed by a copy from
//   a new offset or by the end (a literal run after it would rather be one
//   byte shorter and the copy one longer: a copy grows by at most 2 bits a
//   byte, a literal shrinks by at least 8);
// - a copy from the last offset starts where a run of that offset starts
//   (otherwise the literal before it gives it its last byte);
// - so after a copy that ends where its run ends, the last offset matters
//   only through the runs of that offset further on.
// So the parse is worked out backwards, in bits to the end of the stream,
// over these values:
// - after_any[p]: from p, when the next block must be a copy from a new
//   offset or the end;
// - after_copy[p]: from p after a copy, not counting the last offset: the
//   former, or a literal run and then the former;
// - for each run, `after`: from its end after a copy of its offset that ends
//   there (after_copy, or a literal run to a later run of the offset and a
//   copy from the last offset there), and `repeat`: from its start after a
//   literal run, with that copy taken there.
// A copy from a new offset at p reaches after_copy at any length its offset
// matches for (the longest match of each cost of offset is enough, since the
// last offset is not counted there), or a run's `after` where the copy ends
// at that run's end and the run's offset is worth more than after_copy. The
// minima over lengths are taken over spans of equal gamma cost from sparse
// tables, so each is a few lookups.
namespace morvane::spectrum::zx0 {
namespace {

constexpr std::uint32_t kNoRun = std::numeric_limits<std::uint32_t>::max();
constexpr int kClasses = kSizeClasses;

struct Run {
  std::uint32_t start;
  std::uint32_t end;
  std::uint32_t repeat = kInf;      // bits from start, after a literal run
  std::uint32_t after = kInf;       // bits from end, after a copy of the offset
  std::uint32_t repeat_length = 0;  // the copy's length, shorter than the run
                                    // when it ends before the run does
  std::uint32_t next = kNoRun;      // the run the literal from end goes to
  std::uint16_t offset;
};

// Eight bytes as a number, the first the lowest.
std::uint64_t LoadLittle(const std::uint8_t* bytes) {
  std::uint64_t value;
  std::memcpy(&value, bytes, 8);
  if constexpr (std::endian::native != std::endian::little) {
    std::uint64_t reversed = 0;
    for (int i = 0; i < 8; ++i) reversed |= std::uint64_t{bytes[i]} << (8 * i);
    value = reversed;
  }
  return value;
}

// One bit for each zero byte of x, byte i's in bit i.
std::uint32_t ZeroBytes(std::uint64_t x) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  const std::uint64_t top = ~(((x & kLow7) + kLow7) | x | kLow7) >> 7;
  return static_cast<std::uint32_t>((top * 0x0102040810204080u) >> 56);
}

// Every run of every offset, by offset and then by start.
std::vector<Run> FindRuns(std::span<const std::uint8_t> input) {
  const std::size_t n = input.size();
  const std::size_t max_offset = std::min(n - 1, kZx0MaxOffset);
  std::vector<Run> runs;
  for (std::size_t o = 1; o <= max_offset; ++o) {
    bool inside = false;
    std::uint32_t start = 0;
    auto edge = [&](std::size_t q, bool equal) {
      if (equal == inside) return;
      if (equal) {
        start = static_cast<std::uint32_t>(q);
      } else {
        runs.push_back(Run{.start = start,
                           .end = static_cast<std::uint32_t>(q),
                           .offset = static_cast<std::uint16_t>(o)});
      }
      inside = equal;
    };
    std::size_t q = o;
    for (; q + 8 <= n; q += 8) {
      const std::uint32_t same = ZeroBytes(LoadLittle(input.data() + q) ^
                                           LoadLittle(input.data() + q - o));
      if (same == (inside ? 0xFFu : 0u)) continue;
      for (int i = 0; i < 8; ++i) edge(q + i, ((same >> i) & 1) != 0);
    }
    for (; q < n; ++q) edge(q, input[q] == input[q - o]);
    edge(n, false);
  }
  return runs;
}

// A span of starts of copies to a run's end, all of one cost.
struct Span {
  std::uint32_t bits;
  std::uint32_t lo;
  std::uint32_t run;
  std::int32_t next_waiting;
};

// How each position's after_any is reached.
struct NewCopy {
  std::uint32_t run = kNoRun;  // the run whose offset it copies from
  std::uint32_t length = 0;
  bool to_run_end = false;  // goes on to that run's `after`
};

class Solver {
 public:
  explicit Solver(std::span<const std::uint8_t> input)
      : input_(input),
        n_(input.size()),
        runs_(FindRuns(input)),
        after_any_(n_ + 1, kInf),
        after_copy_(n_ + 1, kInf),
        literal_to_(n_ + 1, 0),
        new_copy_(n_ + 1),
        any_table_(n_ + 1),
        copy_table_(n_ + 1),
        least_repeat_(n_ + 2, 2 * kInf),
        waiting_(n_ + 1, -1) {
    IndexRuns();
  }

  std::vector<Step> Solve() {
    for (std::size_t p = n_ + 1; p-- > 0;) Position(p);
    const Choice start = LiteralToRun(first_of_offset_one_, 1, 0);
    return Steps(start);
  }

 private:
  struct Choice {
    std::uint32_t bits;
    std::uint32_t run;
  };

  void IndexRuns() {
    by_start_.assign(n_ + 2, 0);
    by_end_.assign(n_ + 2, 0);
    for (const Run& run : runs_) {
      ++by_start_[run.start + 1];
      ++by_end_[run.end + 1];
    }
    for (std::size_t p = 0; p <= n_; ++p) {
      by_start_[p + 1] += by_start_[p];
      by_end_[p + 1] += by_end_[p];
    }
    starting_.resize(runs_.size());
    ending_.resize(runs_.size());
    std::vector<std::uint32_t> start_fill(by_start_.begin(), by_start_.end());
    std::vector<std::uint32_t> end_fill(by_end_.begin(), by_end_.end());
    first_of_offset_one_ = static_cast<std::uint32_t>(runs_.size());
    for (std::uint32_t r = 0; r < runs_.size(); ++r) {
      const Run& run = runs_[r];
      starting_[start_fill[run.start]++] = r;
      ending_[end_fill[run.end]++] = r;
      if (run.offset == 1 && first_of_offset_one_ == runs_.size()) {
        first_of_offset_one_ = r;
      }
    }
    // For each size class and position, the run of that class reaching
    // farthest among those of two bytes or more that start there or before.
    for (auto& farthest : farthest_) farthest.assign(n_ + 1, kNoRun);
    for (std::uint32_t r = 0; r < runs_.size(); ++r) {
      const Run& run = runs_[r];
      if (run.end - run.start < 2) continue;
      std::uint32_t& slot = farthest_[SizeClass(run.offset) - 1][run.start];
      if (slot == kNoRun || runs_[slot].end < run.end) slot = r;
    }
    for (auto& farthest : farthest_) {
      for (std::size_t p = 1; p <= n_; ++p) {
        const std::uint32_t before = farthest[p - 1];
        if (before != kNoRun && (farthest[p] == kNoRun ||
                                 runs_[farthest[p]].end < runs_[before].end))
          farthest[p] = before;
      }
    }
  }

  void Position(std::size_t p) {
    NewCopies(p);
    // After a copy: a copy from a new offset, or a literal run and then one.
    after_copy_[p] = after_any_[p];
    if (p < n_) {
      const Least literal =
          GammaSpanMin(any_table_, p, 1, static_cast<std::uint32_t>(n_ - p));
      const std::uint32_t bits =
          literal.bits + 1 - 8 * static_cast<std::uint32_t>(p);
      if (bits < after_copy_[p]) {
        after_copy_[p] = bits;
        literal_to_[p] = literal.m;
      }
    }
    any_table_.Set(p, after_any_[p] + 8 * static_cast<std::uint32_t>(p));
    copy_table_.Set(p, after_copy_[p]);
    // Copies from the last offset from the runs that start here.
    least_repeat_[p] = least_repeat_[p + 1];
    for (std::uint32_t i = by_start_[p]; i < by_start_[p + 1]; ++i) {
      Run& run = runs_[starting_[i]];
      const std::uint32_t length = run.end - run.start;
      const Least cut = GammaSpanMin(copy_table_, p, 1, length);
      run.repeat = 1 + GammaBits(length) + run.after;
      run.repeat_length = length;
      if (cut.bits + 1 < run.repeat) {
        run.repeat = cut.bits + 1;
        run.repeat_length = cut.m;
      }
      least_repeat_[p] = std::min(
          least_repeat_[p], run.repeat + 8 * static_cast<std::uint32_t>(p));
    }
    // The runs that end here: what their offset is worth from here on.
    for (std::uint32_t i = by_end_[p]; i < by_end_[p + 1]; ++i) {
      const std::uint32_t r = ending_[i];
      Run& run = runs_[r];
      const Choice best = LiteralToRun(r + 1, run.offset, p);
      run.after = best.bits;
      run.next = best.run;
      if (run.after < after_copy_[p]) OfferCopiesTo(r);
    }
  }

  // The cheaper of after_copy at `from` and a literal run from there to a
  // run of `offset` (the first at index `first`) then a copy from it.
  Choice LiteralToRun(std::uint32_t first, std::uint16_t offset,
                      std::size_t from) const {
    Choice best{after_copy_[from], kNoRun};
    const auto base = 8 * static_cast<std::uint32_t>(from);
    for (std::uint32_t r = first; r < runs_.size() && runs_[r].offset == offset;
         ++r) {
      const Run& run = runs_[r];
      // No run from here on is reached for less: a literal run costs more
      // than 8 bits a byte.
      if (least_repeat_[run.start] + 2 >= best.bits + base) break;
      const std::uint32_t bits =
          LiteralBits(run.start - static_cast<std::uint32_t>(from)) +
          run.repeat;
      if (bits < best.bits) best = {bits, r};
    }
    return best;
  }

  // Copies from the run's offset that end at its end, from every start in
  // the run, as spans of equal cost that after_any takes up as it gets to
  // them.
  void OfferCopiesTo(std::uint32_t r) {
    const Run& run = runs_[r];
    const std::uint32_t base = NewOffsetBase(SizeClass(run.offset)) + run.after;
    const std::uint32_t longest = run.end - run.start - 1;  // length less one
    for (int t = 0; (std::uint32_t{1} << t) <= longest; ++t) {
      const std::uint32_t shortest = std::uint32_t{1} << t;
      const std::uint32_t most = std::min(longest, (shortest << 1) - 1);
      const std::uint32_t hi = run.end - 1 - shortest;
      spans_.push_back(Span{base + 2 * static_cast<std::uint32_t>(t) + 1,
                            run.end - 1 - most, r, waiting_[hi]});
      waiting_[hi] = static_cast<std::int32_t>(spans_.size() - 1);
    }
  }

  void NewCopies(std::size_t p) {
    if (p == n_) {
      after_any_[p] = kEndBits;
      return;
    }
    for (std::int32_t s = waiting_[p]; s >= 0; s = spans_[s].next_waiting) {
      open_.push({spans_[s].bits, static_cast<std::uint32_t>(s)});
    }
    while (!open_.empty() && spans_[open_.top().second].lo > p) open_.pop();
    std::uint32_t best = kInf;
    NewCopy how;
    if (!open_.empty()) {
      const Span& span = spans_[open_.top().second];
      best = span.bits;
      how = {span.run, runs_[span.run].end - static_cast<std::uint32_t>(p),
             true};
    }
    for (int c = 0; c < kClasses; ++c) {
      const std::uint32_t r = farthest_[c][p];
      if (r == kNoRun || runs_[r].end < p + 2) continue;
      const std::uint32_t longest =
          runs_[r].end - static_cast<std::uint32_t>(p);
      const Least cut = GammaSpanMin(copy_table_, p + 1, 1, longest - 1);
      const std::uint32_t bits = NewOffsetBase(c + 1) + cut.bits;
      if (bits < best) {
        best = bits;
        how = {r, cut.m + 1, false};
      }
    }
    after_any_[p] = best;
    new_copy_[p] = how;
  }

  // The blocks, from the start's choice on.
  std::vector<Step> Steps(Choice start) const {
    std::vector<Step> steps;
    std::uint16_t last = 1;
    enum class At { kAfterCopy, kAfterAny, kRunEnd, kRunStart } at;
    std::size_t p = 0;
    std::uint32_t r = start.run;
    auto literal_to = [&](std::uint32_t to) {
      steps.push_back(
          Step{Block::kLiteral, static_cast<std::uint32_t>(to - p), last});
      p = to;
    };
    if (r == kNoRun) {
      at = At::kAfterCopy;
    } else {
      literal_to(runs_[r].start);
      at = At::kRunStart;
    }
    for (;;) {
      switch (at) {
        case At::kAfterCopy:
          if (p == n_) return steps;
          if (literal_to_[p] != 0 && after_copy_[p] < after_any_[p]) {
            literal_to(p + literal_to_[p]);
          }
          at = At::kAfterAny;
          break;
        case At::kAfterAny: {
          if (p == n_) return steps;
          const NewCopy& how = new_copy_[p];
          last = runs_[how.run].offset;
          steps.push_back(Step{Block::kNewOffset, how.length, last});
          p += how.length;
          r = how.run;
          at = how.to_run_end ? At::kRunEnd : At::kAfterCopy;
          break;
        }
        case At::kRunEnd:
          if (runs_[r].next == kNoRun) {
            at = At::kAfterCopy;
          } else {
            r = runs_[r].next;
            literal_to(runs_[r].start);
            at = At::kRunStart;
          }
          break;
        case At::kRunStart: {
          const Run& run = runs_[r];
          steps.push_back(Step{Block::kRepeat, run.repeat_length, last});
          p += run.repeat_length;
          at = p == run.end ? At::kRunEnd : At::kAfterCopy;
          break;
        }
      }
    }
  }

  std::span<const std::uint8_t> input_;
  std::size_t n_;
  std::vector<Run> runs_;
  std::vector<std::uint32_t> by_start_, by_end_, starting_, ending_;
  std::uint32_t first_of_offset_one_ = 0;
  std::vector<std::uint32_t> farthest_[kClasses];
  std::vector<std::uint32_t> after_any_, after_copy_, literal_to_;
  std::vector<NewCopy> new_copy_;
  SuffixMin any_table_;   // after_any + 8 p, for literal runs
  SuffixMin copy_table_;  // after_copy
  // The least of repeat + 8 start over the runs that start at p or later.
  std::vector<std::uint32_t> least_repeat_;
  std::vector<Span> spans_;
  std::vector<std::int32_t> waiting_;  // spans by their last start
  std::priority_queue<std::pair<std::uint32_t, std::uint32_t>,
                      std::vector<std::pair<std::uint32_t, std::uint32_t>>,
                      std::greater<>>
      open_;
};

}  // namespace

std::vector<Step> ExactParse(std::span<const std::uint8_t> input) {
  return Solver(input).Solve();
}

}  // namespace morvane::spectrum::zx0
