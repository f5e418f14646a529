#include "spectrum/zx0_offsets.hpp"

#include <algorithm>
#include <bit>

#include "spectrum/zx0_bits.hpp"
#include "spectrum/zx0_equal_bytes.hpp"

namespace morvane::spectrum::zx0 {
namespace {

// Offsets whose high parts take codes of one length.
constexpr int SizeClass(std::uint32_t offset) {
  return std::bit_width(OffsetHigh(offset));
}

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

// The offsets that are nearest for their length most often in the whole
// input, in order of size. A shortest stream often takes a copy from one of
// them where a nearer offset matches as long, to copy from it again after
// a few literal bytes: on a screen these are the distances between pixel
// lines and character rows (1, 32, 256, ...) and those between repeated
// parts of the picture.
constexpr std::size_t kCommonOffsets = 192;

}  // namespace

NearestOffsets::NearestOffsets(std::span<const std::uint8_t> input)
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
        above_shared = above + 1 < n
                           ? std::min(above_shared, suffixes.common[above + 1])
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

CommonStarts::CommonStarts(std::span<const std::uint8_t> input,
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
    std::stable_sort(
        common.begin(), common.end(),
        [&](std::uint16_t a, std::uint16_t b) { return times[a] > times[b]; });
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
      const std::uint8_t same = ZeroBytes(
          LoadLittle(input.data() + p) ^ LoadLittle(input.data() + p - offset));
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

}  // namespace morvane::spectrum::zx0
