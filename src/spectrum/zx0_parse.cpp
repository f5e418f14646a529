#include "spectrum/zx0_parse.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "spectrum/zx0.hpp"
#include "spectrum/zx0_bits.hpp"
#include "spectrum/zx0_offsets.hpp"

// How a shortest stream is found.
//
// Every way to reach a position is counted in bits; the stream's length is
// that count rounded up to whole bytes. What a way leaves behind that matters
// for the rest is the kind of its last block (after a literal run comes a
// copy; after a copy, a literal run or a new offset) and the last offset (a
// copy from it costs only its length). So each position has two sets of
// arrivals, those that end a literal run and those that end a copy, grouped
// by their last offset.
//
// Blocks grow a byte at a time: an arrival at p that ends a literal run of k
// bytes also gives the run of k + 1 ending at p + 1, and one that ends a copy
// whose next byte still matches gives the longer copy. So a block of any
// length costs one step per byte, long runs of equal bytes included, and the
// gamma codes are counted exactly from the length each arrival carries.
//
// What keeps this small: an arrival dearer than the position's cheapest by
// more than its last offset can be worth is dropped (Worth), and new offsets
// are tried only where they may pay (NearestOffsets, CommonStarts).
namespace morvane::spectrum::zx0 {
namespace {

// Bits of a copy from a new offset of two bytes: the bit that announces it,
// the high part, and the byte that holds the low part and the single bit of
// the length's number (2 - 1 = 1).
constexpr std::uint32_t NewOffsetBits(std::uint32_t offset) {
  return 1 + GammaBits(OffsetHigh(offset)) + 8;
}

// What a gamma code grows by when its number goes from v to v + 1.
constexpr std::uint32_t GammaGrowth(std::uint32_t v) {
  return ((v + 1) & v) == 0 ? 2 : 0;
}

// An arrival at a position not yet reached.
struct Arrival {
  std::uint32_t cost;    // bits from the start of the stream
  std::uint32_t length;  // bytes of the block that ends here
  std::uint32_t from;    // the record of the arrival the block follows
  std::uint16_t offset;  // the last offset after the block
  Block block;
};

// What the way back needs of an arrival once the parse has passed it.
struct Record {
  std::uint32_t from;
  std::uint32_t length;
  std::uint16_t offset;
  Block block;
};

// What an arrival's last offset can be worth against the cheapest arrival at
// its position: where a copy from it replaces a copy from a new offset, the
// new offset's high part and seven bits of its low byte (8 bits for offsets
// up to 128, 18 at 8064). kSlack more covers the single bytes a copy from it
// can take out of a literal run. A dearer arrival is dropped.
constexpr std::uint32_t kSlack = 8;
constexpr std::uint32_t Worth(std::uint16_t offset) {
  return GammaBits(OffsetHigh(offset)) + 7 + kSlack;
}

// The number a block's length is coded as: a new offset's length is stored
// less one.
constexpr std::uint32_t CodedLength(const Arrival& a) {
  return a.block == Block::kNewOffset ? a.length - 1 : a.length;
}

// Two arrivals with one offset in one set have the same ways on; they differ
// only in what their block's code grows by as it grows. A longer block's code
// grows at most 2 bits more than a shorter one's; a shorter one's at most 2
// bits more for each power of two between the two lengths. So `a` is never
// dearer than `b` when its cost and that margin come to at most b's cost.
constexpr bool NeverDearer(const Arrival& a, const Arrival& b) {
  const std::uint32_t ka = CodedLength(a), kb = CodedLength(b);
  std::uint32_t margin = 0;
  if (ka > kb) {
    margin = 2;
  } else if (ka < kb) {
    margin =
        2 * static_cast<std::uint32_t>(std::bit_width(kb) - std::bit_width(ka));
  }
  return a.cost + margin <= b.cost;
}

// The arrivals of one set at one position, grouped by last offset. A group
// keeps those of its arrivals that no other is never dearer than: one, or a
// few when a shorter block is cheaper now and a longer one grows less.
class ArrivalSet {
 public:
  static constexpr int kPerOffset = 4;
  struct Group {
    std::array<Arrival, kPerOffset> arrivals;
    std::uint16_t offset;
    std::uint8_t count;
  };

  explicit ArrivalSet(std::size_t max_offset)
      : group_of_(max_offset + 1, kNoGroup), groups_(64) {}

  void Offer(const Arrival& arrival) {
    cheapest_ = std::min(cheapest_, arrival.cost);
    std::uint32_t& index = group_of_[arrival.offset];
    if (index != kNoGroup) {
      Join(groups_[index], arrival);
      return;
    }
    if (size_ == groups_.size()) groups_.resize(2 * size_);
    index = size_;
    Group& group = groups_[size_++];
    group.arrivals[0] = arrival;
    group.offset = arrival.offset;
    group.count = 1;
  }

  std::span<const Group> groups() const { return {groups_.data(), size_}; }
  // The cost of the cheapest arrival, the largest number when there is none.
  std::uint32_t cheapest() const { return cheapest_; }

  // Empties the set for a later position, keeping its memory.
  void Clear() {
    for (const Group& group : groups()) group_of_[group.offset] = kNoGroup;
    size_ = 0;
    cheapest_ = kNone;
  }

 private:
  static void Join(Group& group, const Arrival& arrival) {
    for (int i = 0; i < group.count;) {
      if (NeverDearer(group.arrivals[i], arrival)) return;
      if (NeverDearer(arrival, group.arrivals[i])) {
        group.arrivals[i] = group.arrivals[--group.count];
      } else {
        ++i;
      }
    }
    if (group.count < kPerOffset) {
      group.arrivals[group.count++] = arrival;
      return;
    }
    Arrival& dearest = *std::max_element(
        group.arrivals.begin(), group.arrivals.end(),
        [](const Arrival& a, const Arrival& b) { return a.cost < b.cost; });
    if (arrival.cost < dearest.cost) dearest = arrival;
  }

  static constexpr std::uint32_t kNoGroup =
      std::numeric_limits<std::uint32_t>::max();
  static constexpr std::uint32_t kNone =
      std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> group_of_;
  std::vector<Group> groups_;
  std::uint32_t size_ = 0;
  std::uint32_t cheapest_ = kNone;
};

}  // namespace

std::vector<Step> ShortestParse(std::span<const std::uint8_t> input) {
  const std::size_t n = input.size();
  const std::size_t max_offset = std::min(n, kZx0MaxOffset);
  const NearestOffsets nearest(input);
  const CommonStarts common(input, nearest);

  // Arrivals are made at most two positions ahead, so three positions' sets
  // take turns.
  std::array<ArrivalSet, 3> literals{
      ArrivalSet(max_offset), ArrivalSet(max_offset), ArrivalSet(max_offset)};
  std::array<ArrivalSet, 3> copies = literals;
  std::vector<Record> records;
  records.reserve(n * 32);
  records.push_back(Record{0, 0, 1, Block::kStart});
  // The first block is a literal run, without a bit to announce it.
  literals[1].Offer(Arrival{GammaBits(1) + 8, 1, 0, 1, Block::kLiteral});

  auto record = [&records](const Arrival& a) {
    records.push_back(Record{a.from, a.length, a.offset, a.block});
    return static_cast<std::uint32_t>(records.size() - 1);
  };
  auto matches = [input](std::size_t p, std::uint16_t offset) {
    return input[p] == input[p - offset];
  };

  for (std::size_t p = 1;; ++p) {
    ArrivalSet& here_literals = literals[p % 3];
    ArrivalSet& here_copies = copies[p % 3];
    const std::uint32_t base =
        std::min(here_literals.cheapest(), here_copies.cheapest());
    const Arrival* best = nullptr;
    auto note = [&](const Arrival& a) {
      if (best == nullptr && a.cost == base) best = &a;
    };

    if (p == n) {
      for (const ArrivalSet* set : {&here_literals, &here_copies}) {
        for (const auto& group : set->groups()) {
          for (int i = 0; i < group.count; ++i) note(group.arrivals[i]);
        }
      }
      std::vector<Step> steps;
      steps.push_back(Step{best->block, best->length, best->offset});
      for (std::uint32_t from = best->from;
           records[from].block != Block::kStart; from = records[from].from) {
        const Record& r = records[from];
        steps.push_back(Step{r.block, r.length, r.offset});
      }
      std::reverse(steps.begin(), steps.end());
      return steps;
    }

    auto worth_keeping = [base](std::uint32_t cost, std::uint16_t offset) {
      return cost <= base + Worth(offset);
    };
    ArrivalSet& next_literals = literals[(p + 1) % 3];
    ArrivalSet& next_copies = copies[(p + 1) % 3];
    // The cheapest arrival at p + 1 costs at most a literal byte more than
    // the cheapest here, and at most the cheapest made there so far: an
    // arrival past its worth by more is not made.
    auto worth_making = [&, ceiling = base + 1 + GammaBits(1) + 8](
                            std::uint32_t cost, std::uint16_t offset) {
      return cost <= std::min({ceiling, next_literals.cheapest(),
                               next_copies.cheapest()}) +
                         Worth(offset);
    };
    // Copies first: those that go on are the cheapest arrivals at p + 1.
    for (const auto& group : here_copies.groups()) {
      const bool continues = matches(p, group.offset);
      for (int i = 0; i < group.count; ++i) {
        const Arrival& a = group.arrivals[i];
        note(a);
        if (!worth_keeping(a.cost, a.offset)) continue;
        if (continues) {
          const std::uint32_t longer = a.cost + GammaGrowth(CodedLength(a));
          if (worth_making(longer, a.offset)) {
            next_copies.Offer(
                Arrival{longer, a.length + 1, a.from, a.offset, a.block});
          }
          // While the copy can go on, a literal run here is never better:
          // the longer copy leads wherever the run would, for less.
          continue;
        }
        const std::uint32_t literal = a.cost + 1 + GammaBits(1) + 8;
        if (worth_making(literal, a.offset)) {
          next_literals.Offer(
              Arrival{literal, 1, record(a), a.offset, Block::kLiteral});
        }
      }
    }
    for (const auto& group : here_literals.groups()) {
      const bool repeats = matches(p, group.offset);
      for (int i = 0; i < group.count; ++i) {
        const Arrival& a = group.arrivals[i];
        note(a);
        if (!worth_keeping(a.cost, a.offset)) continue;
        const std::uint32_t longer = a.cost + 8 + GammaGrowth(a.length);
        if (worth_making(longer, a.offset)) {
          next_literals.Offer(
              Arrival{longer, a.length + 1, a.from, a.offset, Block::kLiteral});
        }
        const std::uint32_t repeat = a.cost + 1 + GammaBits(1);
        if (repeats && worth_making(repeat, a.offset)) {
          next_copies.Offer(
              Arrival{repeat, 1, record(a), a.offset, Block::kRepeat});
        }
      }
    }
    // Copies from new offsets follow the cheapest arrival, whatever its
    // last offset.
    if (p + 1 < n) {
      const std::uint32_t from = record(*best);
      ArrivalSet& later_copies = copies[(p + 2) % 3];
      std::uint16_t pair;
      std::memcpy(&pair, input.data() + p, 2);
      auto offer_new = [&](std::uint16_t offset) {
        std::uint16_t earlier;
        std::memcpy(&earlier, input.data() + p - offset, 2);
        if (earlier == pair) {
          later_copies.Offer(Arrival{base + NewOffsetBits(offset), 2, from,
                                     offset, Block::kNewOffset});
        }
      };
      for (const std::uint16_t offset : nearest.At(p)) offer_new(offset);
      const bool boundary =
          best->block == Block::kLiteral || !matches(p, best->offset);
      if (boundary) {
        for (const std::uint16_t offset : common.all) {
          if (offset > p) break;
          offer_new(offset);
        }
      } else {
        for (const std::uint16_t offset : common.At(p)) offer_new(offset);
      }
    }
    here_literals.Clear();
    here_copies.Clear();
  }
}

}  // namespace morvane::spectrum::zx0
