#include "spectrum/zx0_exact.hpp"

#include <algorithm>
#include <queue>

#include "spectrum/zx0.hpp"
#include "spectrum/zx0_bits.hpp"
#include "spectrum/zx0_equal_bytes.hpp"
#include "spectrum/zx0_tables.hpp"
#include "spectrum/zx0_trace.hpp"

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

class Solver {
 public:
  explicit Solver(std::span<const std::uint8_t> input)
      : input_(input),
        n_(input.size()),
        runs_(FindRuns(input)),
        values_(n_),
        waiting_(n_ + 1, -1) {
    IndexRuns();
  }

  std::vector<Step> Solve() {
    for (std::size_t p = n_ + 1; p-- > 0;) Position(p);
    const Choice start = LiteralToRun(first_of_offset_one_, 1, 0);
    return TraceSteps(values_, runs_, start.run);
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
    values_.AfterCopy(p);
    // Copies from the last offset from the runs that start here.
    for (std::uint32_t i = by_start_[p]; i < by_start_[p + 1]; ++i) {
      Run& run = runs_[starting_[i]];
      const std::uint32_t length = run.end - run.start;
      const Least cut = GammaSpanMin(values_.copy_table, p, 1, length);
      run.repeat = 1 + GammaBits(length) + run.after;
      run.repeat_length = length;
      if (cut.bits + 1 < run.repeat) {
        run.repeat = cut.bits + 1;
        run.repeat_length = cut.m;
      }
      values_.least_repeat[p] =
          std::min(values_.least_repeat[p],
                   run.repeat + 8 * static_cast<std::uint32_t>(p));
    }
    // The runs that end here: what their offset is worth from here on.
    for (std::uint32_t i = by_end_[p]; i < by_end_[p + 1]; ++i) {
      const std::uint32_t r = ending_[i];
      Run& run = runs_[r];
      const Choice best = LiteralToRun(r + 1, run.offset, p);
      run.after = best.bits;
      run.next = best.run;
      if (run.after < values_.after_copy[p]) OfferCopiesTo(r);
    }
  }

  // The cheaper of after_copy at `from` and a literal run from there to a
  // run of `offset` (the first at index `first`) then a copy from it.
  Choice LiteralToRun(std::uint32_t first, std::uint16_t offset,
                      std::size_t from) const {
    Choice best{values_.after_copy[from], kNoRun};
    const auto base = 8 * static_cast<std::uint32_t>(from);
    for (std::uint32_t r = first; r < runs_.size() && runs_[r].offset == offset;
         ++r) {
      const Run& run = runs_[r];
      // No run from here on is reached for less: a literal run costs more
      // than 8 bits a byte.
      if (values_.least_repeat[run.start] + 2 >= best.bits + base) break;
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
      values_.after_any[p] = kEndBits;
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
             runs_[span.run].offset};
    }
    for (int c = 0; c < kClasses; ++c) {
      const std::uint32_t r = farthest_[c][p];
      if (r == kNoRun || runs_[r].end < p + 2) continue;
      const std::uint32_t longest =
          runs_[r].end - static_cast<std::uint32_t>(p);
      const Least cut = GammaSpanMin(values_.copy_table, p + 1, 1, longest - 1);
      const std::uint32_t bits = NewOffsetBase(c + 1) + cut.bits;
      if (bits < best) {
        best = bits;
        how = {kNoRun, cut.m + 1, runs_[r].offset};
      }
    }
    values_.after_any[p] = best;
    values_.new_copy[p] = how;
  }

  std::span<const std::uint8_t> input_;
  std::size_t n_;
  std::vector<Run> runs_;
  std::vector<std::uint32_t> by_start_, by_end_, starting_, ending_;
  std::uint32_t first_of_offset_one_ = 0;
  std::vector<std::uint32_t> farthest_[kClasses];
  PositionValues values_;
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
