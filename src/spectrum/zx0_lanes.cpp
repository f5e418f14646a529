#include "spectrum/zx0_lanes.hpp"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

#include "spectrum/zx0.hpp"
#include "spectrum/zx0_bits.hpp"
#include "spectrum/zx0_tables.hpp"
#include "spectrum/zx0_trace.hpp"

// The same values as ExactParse's (see zx0_exact.cpp), in one pass from the
// end to the start that finds the runs as it goes, position by position:
// the offsets whose byte here equals the one that far back are a row of
// bits, and a run ends or starts where a row differs from the next one.
// What an offset needs of the runs ahead is kept with it: the runs that a
// literal run from here could go on to, each nearer one cheaper than those
// beyond it.
namespace morvane::spectrum::zx0 {
namespace {

// The most runs ahead an offset keeps; more means the input is left to the
// slower parse.
constexpr std::uint32_t kDepth = 16;

// A run of one offset that the way back takes.
struct Record {
  std::uint32_t start;
  std::uint32_t end;
  std::uint32_t repeat_length;  // the copy from the last offset there
  std::uint32_t next;           // the run the literal from end goes to
  std::uint16_t offset;
};

// A run ahead: bits from 8 * start + its copy's bits on, and how it goes on.
struct Ahead {
  std::uint32_t start;
  std::uint32_t key;
  std::uint32_t end;
  std::uint32_t repeat_length;
  std::uint32_t next;
  std::uint32_t record;  // kNoRun until the way back may take it
};

struct Lane {
  bool open = false;        // a run of the offset is around this position
  std::uint32_t end = 0;    // its end
  std::uint32_t after = 0;  // bits from its end, after a copy to there
  std::uint32_t next = kNoRun;
  std::uint32_t record = kNoRun;
  // The open offsets of the size class, in the order their runs opened.
  std::uint32_t earlier = 0, later = 0;
  std::uint32_t depth = 0;
  Ahead ahead[kDepth];  // the nearest last
};

// Copies from a valuable run's offset to its end, starting in one span of
// positions where their length codes are as long.
struct Span {
  std::uint32_t bits;
  std::uint32_t lo;
  std::uint32_t record;
  std::uint32_t band;
  std::int32_t next_waiting;
};

class LaneSolver {
 public:
  explicit LaneSolver(std::span<const std::uint8_t> input)
      : input_(input),
        n_(input.size()),
        max_offset_(std::min(n_ - 1, kZx0MaxOffset)),
        words_((max_offset_ + 63) / 64 + 1),
        lanes_(max_offset_ + 1),
        values_(n_),
        waiting_(n_ + 1, -1),
        here_(words_, 0),
        before_(words_, 0) {
    // For each byte value, where the input has it, read from the end.
    const std::size_t mask_words = n_ / 64 + 3;
    for (auto& mask : value_at_) mask.assign(mask_words, 0);
    for (std::size_t i = 0; i < n_; ++i) {
      value_at_[input[n_ - 1 - i]][i / 64] |= std::uint64_t{1} << (i % 64);
    }
  }

  std::optional<std::vector<Step>> Solve() {
    for (std::size_t p = n_ + 1; p-- > 0;) {
      NewCopies(p);
      values_.AfterCopy(p);
      if (p > 0) Runs(p);
    }
    if (overflow_) return std::nullopt;
    std::uint32_t start = kNoRun;
    if (lanes_.size() > 1) {
      const Choice first = Scan(lanes_[1], 0);
      if (first.run != kNoRun) start = Keep(lanes_[1].ahead[first.run], 1);
    }
    return TraceSteps(values_, records_, start);
  }

 private:
  struct Choice {
    std::uint32_t bits;
    std::uint32_t run;
  };

  // Whether the run a span was made for is still around p.
  bool Around(std::uint32_t record) const {
    const Lane& lane = lanes_[records_[record].offset];
    return lane.open && lane.record == record;
  }

  void NewCopies(std::size_t p) {
    if (p == n_) {
      values_.after_any[p] = kEndBits;
      return;
    }
    for (std::int32_t s = waiting_[p]; s >= 0; s = spans_[s].next_waiting) {
      const Span span = spans_[s];
      if (!Around(span.record)) continue;
      open_.push_back(std::uint64_t{span.bits} << 32 |
                      static_cast<std::uint32_t>(s));
      std::push_heap(open_.begin(), open_.end(), std::greater<>());
      // The next span of starts, a length code two bits longer.
      const Record& run = records_[span.record];
      const std::uint32_t shortest = std::uint32_t{2} << span.band;
      if (shortest + 1 + run.offset <= run.end) {
        const std::uint32_t hi = run.end - 1 - shortest;
        const std::uint32_t lo =
            run.end > 2 * shortest ? run.end - 2 * shortest : 0;
        spans_.push_back(
            Span{span.bits + 2, lo, span.record, span.band + 1, waiting_[hi]});
        waiting_[hi] = static_cast<std::int32_t>(spans_.size() - 1);
      }
    }
    while (!open_.empty()) {
      const Span& span = spans_[static_cast<std::uint32_t>(open_.front())];
      if (span.lo <= p && Around(span.record)) break;
      std::pop_heap(open_.begin(), open_.end(), std::greater<>());
      open_.pop_back();
    }
    std::uint32_t best = kInf;
    NewCopy how;
    if (!open_.empty()) {
      const Span& span = spans_[static_cast<std::uint32_t>(open_.front())];
      const Record& run = records_[span.record];
      best = span.bits;
      how = {span.record, run.end - static_cast<std::uint32_t>(p), run.offset};
    }
    for (int c = 0; c < kSizeClasses; ++c) {
      // The offset of the class open longest reaches farthest.
      const std::uint32_t offset = first_open_[c];
      if (offset == 0) continue;
      const Lane& lane = lanes_[offset];
      if (lane.end < p + 2) continue;
      const std::uint32_t longest = lane.end - static_cast<std::uint32_t>(p);
      const Least cut = GammaSpanMin(values_.copy_table, p + 1, 1, longest - 1);
      const std::uint32_t bits = NewOffsetBase(c + 1) + cut.bits;
      if (bits < best) {
        best = bits;
        how = {kNoRun, cut.m + 1, static_cast<std::uint16_t>(offset)};
      }
    }
    values_.after_any[p] = best;
    values_.new_copy[p] = how;
  }

  // The row of offsets whose byte at q equals the one that far back.
  void Row(std::size_t q, std::vector<std::uint64_t>& row) const {
    const std::size_t reach = std::min(q, max_offset_);
    const std::vector<std::uint64_t>& mask = value_at_[input_[q]];
    // Offset o is bit n - 1 - q + o of the mask; the row's bit o - 1.
    const std::size_t base = n_ - q;
    const std::size_t full = reach / 64;
    for (std::size_t w = 0; w <= full && w < words_; ++w) {
      const std::size_t bit = base + 64 * w;
      const std::size_t shift = bit % 64;
      std::uint64_t word = mask[bit / 64] >> shift;
      if (shift != 0) word |= mask[bit / 64 + 1] << (64 - shift);
      if (w == full) {
        const std::size_t keep = reach % 64;
        word = keep == 0 ? 0 : word & (~std::uint64_t{0} >> (64 - keep));
      }
      row[w] = word;
    }
    for (std::size_t w = full + 1; w < words_; ++w) row[w] = 0;
  }

  // The runs that start and end at p: row p (here_) against row p - 1.
  void Runs(std::size_t p) {
    Row(p - 1, before_);
    for (std::size_t w = 0; w < words_; ++w) {
      std::uint64_t changed = here_[w] ^ before_[w];
      while (changed != 0) {
        const int bit = std::countr_zero(changed);
        changed &= changed - 1;
        const auto offset = static_cast<std::uint16_t>(64 * w + bit + 1);
        if ((here_[w] >> bit & 1) != 0) {
          RunStarts(p, offset);
        } else {
          RunEnds(p, offset);
        }
      }
    }
    here_.swap(before_);
  }

  void RunStarts(std::size_t p, std::uint16_t offset) {
    Lane& lane = lanes_[offset];
    const std::uint32_t length = lane.end - static_cast<std::uint32_t>(p);
    std::uint32_t repeat = 1 + GammaBits(length) + lane.after;
    std::uint32_t repeat_length = length;
    if (length <= 4) {
      for (std::uint32_t j = 1; j < length; ++j) {
        const std::uint32_t bits = 1 + GammaBits(j) + values_.after_copy[p + j];
        if (bits < repeat) {
          repeat = bits;
          repeat_length = j;
        }
      }
    } else {
      const Least cut = GammaSpanMin(values_.copy_table, p, 1, length - 1);
      if (cut.bits + 1 < repeat) {
        repeat = cut.bits + 1;
        repeat_length = cut.m;
      }
    }
    const auto start = static_cast<std::uint32_t>(p);
    if (lane.record != kNoRun) {
      records_[lane.record].start = start;
      records_[lane.record].repeat_length = repeat_length;
    }
    const std::uint32_t key = repeat + 8 * start;
    values_.least_repeat[p] = std::min(values_.least_repeat[p], key);
    // Runs beyond that cost as much from here on are never taken.
    while (lane.depth > 0 && lane.ahead[lane.depth - 1].key >= key) {
      --lane.depth;
    }
    if (lane.depth == kDepth) {
      overflow_ = true;
      std::move(lane.ahead + 1, lane.ahead + kDepth, lane.ahead);
      --lane.depth;
    }
    lane.ahead[lane.depth++] = {start,         key,       lane.end,
                                repeat_length, lane.next, lane.record};
    lane.open = false;
    // Out of its class's list of open offsets.
    const int c = SizeClass(offset) - 1;
    (lane.earlier != 0 ? lanes_[lane.earlier].later : first_open_[c]) =
        lane.later;
    (lane.later != 0 ? lanes_[lane.later].earlier : last_open_[c]) =
        lane.earlier;
  }

  // The cheaper of after_copy at `from` and a literal run to a run ahead
  // (its place in the lane's list, or kNoRun).
  Choice Scan(const Lane& lane, std::size_t from) const {
    Choice best{values_.after_copy[from], kNoRun};
    const auto base = 8 * static_cast<std::uint32_t>(from);
    for (std::uint32_t i = lane.depth; i-- > 0;) {
      const Ahead& ahead = lane.ahead[i];
      // Nothing from here on is reached for less: a literal run costs more
      // than 8 bits a byte.
      if (values_.least_repeat[ahead.start] + 2 >= best.bits + base) break;
      const std::uint32_t bits =
          1 + GammaBits(ahead.start - static_cast<std::uint32_t>(from)) +
          ahead.key - base;
      if (bits < best.bits) best = {bits, i};
    }
    return best;
  }

  // The record of a run ahead, made when the way back may take it.
  std::uint32_t Keep(Ahead& ahead, std::uint16_t offset) {
    if (ahead.record == kNoRun) {
      ahead.record = static_cast<std::uint32_t>(records_.size());
      records_.push_back(Record{ahead.start, ahead.end, ahead.repeat_length,
                                ahead.next, offset});
    }
    return ahead.record;
  }

  void RunEnds(std::size_t p, std::uint16_t offset) {
    Lane& lane = lanes_[offset];
    const Choice after = Scan(lane, p);
    lane.open = true;
    lane.end = static_cast<std::uint32_t>(p);
    lane.after = after.bits;
    lane.next =
        after.run == kNoRun ? kNoRun : Keep(lane.ahead[after.run], offset);
    lane.record = kNoRun;
    // Into its class's list of open offsets, as the latest.
    const int c = SizeClass(offset) - 1;
    lane.earlier = last_open_[c];
    lane.later = 0;
    (last_open_[c] != 0 ? lanes_[last_open_[c]].later : first_open_[c]) =
        offset;
    last_open_[c] = offset;
    if (after.bits < values_.after_copy[p] && p >= 2 + std::size_t{offset}) {
      // Worth more than after_copy: copies to here from a new offset.
      lane.record = static_cast<std::uint32_t>(records_.size());
      records_.push_back(Record{0, lane.end, 0, lane.next, offset});
      const std::uint32_t hi = static_cast<std::uint32_t>(p) - 2;
      spans_.push_back(Span{NewOffsetBase(SizeClass(offset)) + 1 + after.bits,
                            hi, lane.record, 0, waiting_[hi]});
      waiting_[hi] = static_cast<std::int32_t>(spans_.size() - 1);
    }
  }

  std::span<const std::uint8_t> input_;
  std::size_t n_;
  std::size_t max_offset_;
  std::size_t words_;
  std::vector<std::uint64_t> value_at_[256];
  std::vector<Lane> lanes_;
  std::vector<Record> records_;
  PositionValues values_;
  std::vector<Span> spans_;
  std::vector<std::int32_t> waiting_;  // spans by their last start
  // A heap of the spans reached, by bits then place: some no longer hold.
  std::vector<std::uint64_t> open_;
  // By size class, the first and last offset open (0 for none).
  std::uint32_t first_open_[kSizeClasses] = {};
  std::uint32_t last_open_[kSizeClasses] = {};
  std::vector<std::uint64_t> here_, before_;  // rows p and p - 1
  bool overflow_ = false;
};

}  // namespace

std::optional<std::vector<Step>> LaneParse(
    std::span<const std::uint8_t> input) {
  return LaneSolver(input).Solve();
}

}  // namespace morvane::spectrum::zx0
