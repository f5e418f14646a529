#include "spectrum/zx0.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace morvane::spectrum {
namespace {

// The number that marks the end, in a new offset's high part.
constexpr std::uint32_t kEndMarker = 256;

// Bits of the Elias gamma code of v >= 1: a 0 and a digit for each digit
// below the top one, then a 1.
constexpr std::uint32_t GammaBits(std::uint32_t v) {
  return 2 * static_cast<std::uint32_t>(std::bit_width(v)) - 1;
}

// The high part of an offset as it is stored (1 to 255).
constexpr std::uint32_t OffsetHigh(std::uint32_t offset) {
  return (offset - 1) / 128 + 1;
}

// Offsets whose high parts take codes of one length.
constexpr int SizeClass(std::uint32_t offset) {
  return std::bit_width(OffsetHigh(offset));
}

// Bits of a copy from a new offset of two bytes: the bit that announces it,
// the high part, and the byte that holds the low part and the single bit of
// the length's number (2 - 1 = 1).
constexpr std::uint32_t NewOffsetBits(std::uint32_t offset) {
  return 1 + GammaBits(OffsetHigh(offset)) + 8;
}

// The longest block a reader takes: twice it still fits the reader's number.
constexpr std::uint32_t kLargestLength = 0x7FFF'FFFF;

// What a gamma code grows by when its number goes from v to v + 1.
constexpr std::uint32_t GammaGrowth(std::uint32_t v) {
  return ((v + 1) & v) == 0 ? 2 : 0;
}

// ---------------------------------------------------------------------------
// Writing and reading the interleaved stream.

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void Byte(std::uint8_t byte) { out_.push_back(byte); }

  void Bit(bool bit) {
    if (mask_ == 0) {
      bit_byte_ = out_.size();
      out_.push_back(0);
      mask_ = 0x80;
    }
    if (bit) out_[bit_byte_] |= mask_;
    mask_ >>= 1;
  }

  // The code of v from its `skip`th bit on.
  void Gamma(std::uint32_t v, bool invert, int skip = 0) {
    int index = 0;
    for (int digit = std::bit_width(v) - 2; digit >= 0; --digit) {
      if (index++ >= skip) Bit(false);
      if (index++ >= skip) Bit((((v >> digit) & 1) != 0) != invert);
    }
    if (index >= skip) Bit(true);
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t bit_byte_ = 0;
  std::uint8_t mask_ = 0;
};

class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> in) : in_(in) {}

  bool Byte(std::uint8_t& byte) {
    if (position_ >= in_.size()) return false;
    byte = in_[position_++];
    return true;
  }

  bool Bit(bool& bit) {
    if (left_ == 0) {
      if (!Byte(bits_)) return false;
      left_ = 8;
    }
    bit = (bits_ & 0x80) != 0;
    bits_ = static_cast<std::uint8_t>(bits_ << 1);
    --left_;
    return true;
  }

  // Reads a gamma number whose first bit has already been read as `first`.
  // A number that passes `limit` is refused with `over` as soon as it does,
  // so no stream makes the loop run long.
  Zx0Fault Gamma(std::uint32_t& v, bool invert, std::uint32_t limit,
                 Zx0Fault over, bool first) {
    v = 1;
    bool stop = first;
    while (!stop) {
      bool digit;
      if (!Bit(digit)) return Zx0Fault::kTruncated;
      v = 2 * v + ((digit != invert) ? 1 : 0);
      if (v > limit) return over;
      if (!Bit(stop)) return Zx0Fault::kTruncated;
    }
    return v > limit ? over : Zx0Fault::kNone;
  }

  Zx0Fault Gamma(std::uint32_t& v, bool invert, std::uint32_t limit,
                 Zx0Fault over) {
    bool first;
    if (!Bit(first)) return Zx0Fault::kTruncated;
    return Gamma(v, invert, limit, over, first);
  }

  bool AtEnd() const { return position_ == in_.size(); }

 private:
  std::span<const std::uint8_t> in_;
  std::size_t position_ = 0;
  std::uint8_t bits_ = 0;
  int left_ = 0;
};

// The parse.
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

enum class Block : std::uint8_t { kStart, kLiteral, kRepeat, kNewOffset };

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

// The suffixes of the input in order, with the length each shares with the
// one before it: built by doubling the length of the sorted prefixes, each
// round a counting sort by the second half then the first.
struct SuffixOrder {
  std::vector<std::uint32_t> order;  // suffix starts, smallest first
  std::vector<std::uint32_t> rank;   // each start's place in `order`
  std::vector<std::uint32_t>
      common;  // common[r]: shared by order[r - 1] and order[r]

  explicit SuffixOrder(std::span<const std::uint8_t> input) {
    const std::size_t n = input.size();
    order.resize(n);
    rank.resize(n);
    common.assign(n, 0);
    std::vector<std::uint32_t> key(n), next(n),
        count(std::max<std::size_t>(n, 256) + 1);
    for (std::size_t i = 0; i < n; ++i) key[i] = input[i];
    std::size_t classes = 256;
    for (std::size_t half = 0;; half = half == 0 ? 1 : half * 2) {
      // Sort by (key[i], key[i + half]); a suffix too short for the second
      // half sorts first.
      auto second = [&](std::uint32_t i) -> std::uint32_t {
        return half > 0 && i + half < n ? key[i + half] + 1 : 0;
      };
      std::fill(count.begin(), count.end(), 0);
      for (std::uint32_t i = 0; i < n; ++i) ++count[second(i)];
      for (std::size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
      for (std::uint32_t i = static_cast<std::uint32_t>(n); i-- > 0;) {
        next[--count[second(i)]] = i;
      }
      std::fill(count.begin(), count.end(), 0);
      for (std::uint32_t i = 0; i < n; ++i) ++count[key[i]];
      for (std::size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
      for (std::size_t r = n; r-- > 0;) order[--count[key[next[r]]]] = next[r];
      // New keys: the places of the distinct pairs.
      std::uint32_t place = 0;
      for (std::size_t r = 0; r < n; ++r) {
        const std::uint32_t i = order[r];
        if (r > 0) {
          const std::uint32_t j = order[r - 1];
          if (key[i] != key[j] || second(i) != second(j)) ++place;
        }
        next[i] = place;
      }
      key.swap(next);
      classes = place + 1;
      if (classes == n || (half > 0 && half >= n)) break;
      if (count.size() < classes + 1) count.resize(classes + 1);
    }
    for (std::size_t r = 0; r < n; ++r)
      rank[order[r]] = static_cast<std::uint32_t>(r);
    // Kasai's walk: a suffix shares at least one byte less with its
    // neighbour than the suffix one longer did.
    std::size_t shared = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (rank[i] == 0) {
        shared = 0;
        continue;
      }
      const std::size_t j = order[rank[i] - 1];
      while (i + shared < n && j + shared < n &&
             input[i + shared] == input[j + shared]) {
        ++shared;
      }
      common[rank[i]] = static_cast<std::uint32_t>(shared);
      if (shared > 0) --shared;
    }
  }
};

// The offsets worth a new copy at each position for that copy's own sake:
// for each size class, the one that matches longest, unless a nearer one
// matches as long. They are found by walking out from the position's suffix
// in suffix order, the longer shared start first.
struct NearestOffsets {
  // One for each size class of offsets.
  static constexpr int kMaxFound = 16;
  // The walk gives up after this many suffixes.
  static constexpr int kSteps = 256;

  std::vector<std::uint16_t> offsets;  // kMaxFound a position
  std::vector<std::uint8_t> counts;

  explicit NearestOffsets(std::span<const std::uint8_t> input)
      : offsets(input.size() * kMaxFound), counts(input.size()) {
    const std::size_t n = input.size();
    if (n < 2) return;
    const SuffixOrder suffixes(input);
    for (std::size_t p = 1; p + 1 < n; ++p) {
      std::uint16_t* out = &offsets[p * kMaxFound];
      int found = 0;
      int found_class = 1 << 30;
      std::size_t nearest_start = 0;
      bool any = false;
      const std::size_t r = suffixes.rank[p];
      std::size_t below = r, above = r;
      std::uint32_t below_shared = r > 0 ? suffixes.common[r] : 0;
      std::uint32_t above_shared = r + 1 < n ? suffixes.common[r + 1] : 0;
      for (int step = 0; step < kSteps; ++step) {
        std::size_t q;
        if (below_shared >= above_shared) {
          if (below_shared < 2) break;
          q = suffixes.order[--below];
          below_shared =
              below > 0 ? std::min(below_shared, suffixes.common[below]) : 0;
        } else {
          q = suffixes.order[++above];
          above_shared =
              above + 1 < n ? std::min(above_shared, suffixes.common[above + 1])
                            : 0;
        }
        if (q >= p || (any && q <= nearest_start) || p - q > kZx0MaxOffset)
          continue;
        any = true;
        nearest_start = q;
        const auto offset = static_cast<std::uint16_t>(p - q);
        const int size_class = SizeClass(offset);
        if (size_class < found_class) {
          found_class = size_class;
          out[found++] = offset;
          if (size_class == 1) break;
        }
      }
      std::reverse(out, out + found);
      counts[p] = static_cast<std::uint8_t>(found);
    }
  }

  std::span<const std::uint16_t> At(std::size_t position) const {
    return {&offsets[position * kMaxFound], counts[position]};
  }
};

// The offsets that are nearest for their length most often in the whole
// input, in order of size. A shortest stream often takes a copy from one of
// them where a nearer offset matches as long, to copy from it again after
// a few literal bytes: on a screen these are the distances between pixel
// lines and character rows (1, 32, 256, ...) and those between repeated
// parts of the picture.
constexpr std::size_t kCommonOffsets = 192;

// Eight bytes as a number, the first the lowest (a single load where the
// machine is little-endian).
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
std::uint8_t ZeroBytes(std::uint64_t x) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  // The top bit of each byte that is zero, with no borrow between bytes.
  const std::uint64_t top = ~(((x & kLow7) + kLow7) | x | kLow7) >> 7;
  // Gathers bit 8i into bit 56 + i: the products do not overlap.
  return static_cast<std::uint8_t>((top * 0x0102040810204080u) >> 56);
}

// Where each common offset's matches of two bytes or more begin, position
// by position: a copy that goes on from the byte before was tried there.
struct CommonStarts {
  std::vector<std::uint32_t> first;  // a position's starts begin here
  std::vector<std::uint16_t> offsets;
  std::vector<std::uint16_t> all;  // the common offsets, smallest first

  CommonStarts(std::span<const std::uint8_t> input,
               const NearestOffsets& nearest) {
    const std::size_t n = input.size();
    const std::size_t max_offset = std::min(n, kZx0MaxOffset);
    std::vector<std::uint32_t> times(max_offset + 1, 0);
    for (std::size_t p = 0; p < n; ++p) {
      for (const std::uint16_t offset : nearest.At(p)) ++times[offset];
    }
    std::vector<std::uint16_t>& common = all;
    for (std::size_t offset = 1; offset <= max_offset; ++offset) {
      if (times[offset] > 0) {
        common.push_back(static_cast<std::uint16_t>(offset));
      }
    }
    if (common.size() > kCommonOffsets) {
      std::stable_sort(common.begin(), common.end(),
                       [&](std::uint16_t a, std::uint16_t b) {
                         return times[a] > times[b];
                       });
      common.resize(kCommonOffsets);
      std::sort(common.begin(), common.end());
    }
    // Each offset's equal bytes as bits, eight bytes at a time, then the
    // starts counted and placed position by position.
    const std::size_t words = n / 64 + 2;
    std::vector<std::uint64_t> equal(words);
    first.assign(n + 1, 0);
    auto starts = [&](std::uint16_t offset, auto&& each) {
      std::fill(equal.begin(), equal.end(), 0);
      std::size_t p = offset;
      for (; p + 8 <= n; p += 8) {
        const std::uint8_t same =
            ZeroBytes(LoadLittle(input.data() + p) ^
                      LoadLittle(input.data() + p - offset));
        equal[p / 64] |= std::uint64_t{same} << (p % 64);
        if (p % 64 > 56)
          equal[p / 64 + 1] |= std::uint64_t{same} >> (64 - p % 64);
      }
      for (; p < n; ++p) {
        if (input[p] == input[p - offset])
          equal[p / 64] |= std::uint64_t{1} << (p % 64);
      }
      // A start: equal here and at the next byte, not at the one before.
      // The position before the offset's first byte counts as unequal.
      std::uint64_t carry_in = 0;  // bit 63 of the word before
      for (std::size_t w = 0; w + 1 < words; ++w) {
        const std::uint64_t here = equal[w];
        const std::uint64_t next = here >> 1 | equal[w + 1] << 63;
        const std::uint64_t before = here << 1 | carry_in;
        carry_in = here >> 63;
        std::uint64_t found = here & next & ~before;
        while (found != 0) {
          const std::size_t position =
              w * 64 + static_cast<std::size_t>(std::countr_zero(found));
          found &= found - 1;
          if (position >= offset && position + 1 < n) each(position);
        }
      }
    };
    for (const std::uint16_t offset : common) {
      starts(offset, [&](std::size_t p) { ++first[p + 1]; });
    }
    for (std::size_t p = 0; p < n; ++p) first[p + 1] += first[p];
    offsets.resize(first[n]);
    std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
    for (const std::uint16_t offset : common) {
      starts(offset, [&](std::size_t p) { offsets[fill[p]++] = offset; });
    }
  }

  std::span<const std::uint16_t> At(std::size_t position) const {
    return {offsets.data() + first[position],
            offsets.data() + first[position + 1]};
  }
};

struct Step {
  Block block;
  std::uint32_t length;
  std::uint16_t offset;
};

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

}  // namespace

std::vector<std::uint8_t> CompressZx0(std::span<const std::uint8_t> input,
                                      Zx0Version version) {
  if (input.empty()) throw std::invalid_argument("nothing to compress");
  const bool invert = version == Zx0Version::kV2;
  std::vector<std::uint8_t> out;
  out.reserve(input.size() / 2 + 16);
  BitWriter writer(out);
  std::size_t position = 0;
  bool first = true;
  for (const Step& step : ShortestParse(input)) {
    switch (step.block) {
      case Block::kLiteral:
        if (!first) writer.Bit(false);
        writer.Gamma(step.length, false);
        for (std::uint32_t i = 0; i < step.length; ++i) {
          writer.Byte(input[position + i]);
        }
        break;
      case Block::kRepeat:
        writer.Bit(false);
        writer.Gamma(step.length, false);
        break;
      case Block::kNewOffset: {
        writer.Bit(true);
        writer.Gamma(OffsetHigh(step.offset), invert);
        const std::uint32_t low = (step.offset - 1) % 128;
        const std::uint32_t coded = step.length - 1;
        // The byte's lowest bit is the first bit of the length's code: a 1
        // when the code is that bit alone.
        writer.Byte(
            static_cast<std::uint8_t>((127 - low) << 1 | (coded == 1 ? 1 : 0)));
        writer.Gamma(coded, false, 1);
        break;
      }
      case Block::kStart:
        break;
    }
    position += step.length;
    first = false;
  }
  writer.Bit(true);
  writer.Gamma(kEndMarker, invert);
  return out;
}

Zx0Decoded DecompressZx0(std::span<const std::uint8_t> stream,
                         std::size_t max_output, Zx0Version version) {
  const bool invert = version == Zx0Version::kV2;
  Zx0Decoded result;
  std::vector<std::uint8_t>& out = result.bytes;
  BitReader reader(stream);
  auto room = [&] {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(max_output - out.size(), kLargestLength));
  };
  auto copy = [&](std::size_t offset, std::uint32_t length) {
    for (std::uint32_t i = 0; i < length; ++i) {
      const std::uint8_t byte = out[out.size() - offset];
      out.push_back(byte);
    }
  };
  std::size_t last_offset = 1;
  enum class Next { kLiteral, kRepeat, kNewOffset } next = Next::kLiteral;
  for (;;) {
    std::uint32_t length = 0;
    Zx0Fault fault = Zx0Fault::kNone;
    bool bit = false;
    switch (next) {
      case Next::kLiteral:
        fault = reader.Gamma(length, false, room(), Zx0Fault::kBeyondBound);
        for (std::uint32_t i = 0; fault == Zx0Fault::kNone && i < length; ++i) {
          std::uint8_t byte;
          if (reader.Byte(byte)) {
            out.push_back(byte);
          } else {
            fault = Zx0Fault::kTruncated;
          }
        }
        if (fault == Zx0Fault::kNone && !reader.Bit(bit)) {
          fault = Zx0Fault::kTruncated;
        }
        next = bit ? Next::kNewOffset : Next::kRepeat;
        break;
      case Next::kRepeat:
        fault = reader.Gamma(length, false, room(), Zx0Fault::kBeyondBound);
        if (fault == Zx0Fault::kNone) {
          copy(last_offset, length);
          if (!reader.Bit(bit)) fault = Zx0Fault::kTruncated;
        }
        next = bit ? Next::kNewOffset : Next::kLiteral;
        break;
      case Next::kNewOffset: {
        std::uint32_t high = 0;
        fault = reader.Gamma(high, invert, kEndMarker, Zx0Fault::kOffsetTooFar);
        if (fault != Zx0Fault::kNone) break;
        if (high == kEndMarker) {
          if (!reader.AtEnd()) result.fault = Zx0Fault::kTooLong;
          return result;
        }
        std::uint8_t low;
        if (!reader.Byte(low)) {
          fault = Zx0Fault::kTruncated;
          break;
        }
        const std::size_t offset = high * 128 - (low >> 1);
        if (offset > out.size()) {
          fault = Zx0Fault::kOffsetBeforeStart;
          break;
        }
        // The length is stored less one, so it may be one more than room.
        const std::uint32_t space = room();
        fault = reader.Gamma(length, false, space == 0 ? 0 : space - 1,
                             Zx0Fault::kBeyondBound, (low & 1) != 0);
        if (fault != Zx0Fault::kNone) break;
        last_offset = offset;
        copy(offset, length + 1);
        if (!reader.Bit(bit)) fault = Zx0Fault::kTruncated;
        next = bit ? Next::kNewOffset : Next::kLiteral;
        break;
      }
    }
    if (fault != Zx0Fault::kNone) {
      result.fault = fault;
      return result;
    }
  }
}

std::string Zx0FaultText(Zx0Fault fault, std::size_t max_output) {
  switch (fault) {
    case Zx0Fault::kNone:
      return {};
    case Zx0Fault::kTruncated:
      return "truncated: the stream ends before its end marker";
    case Zx0Fault::kTooLong:
      return "too long: bytes follow the end marker";
    case Zx0Fault::kOffsetBeforeStart:
      return "a copy reaches back before the start of the output";
    case Zx0Fault::kOffsetTooFar:
      return "a copy reaches back more than " + std::to_string(kZx0MaxOffset) +
             " bytes";
    case Zx0Fault::kBeyondBound:
      return "it expands beyond " + std::to_string(max_output) + " bytes";
  }
  return {};
}

}  // namespace morvane::spectrum
