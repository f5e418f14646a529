#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "spectrum/zx0_bits.hpp"

// What the exact ZX0 parses count in bits, and the table they take minima
// over lengths from.
namespace morvane::spectrum::zx0 {

inline constexpr std::uint32_t kInf = 1u << 30;
inline constexpr std::uint32_t kEndBits = 1 + GammaBits(kEndMarker);
inline constexpr int kSizeClasses = 8;  // high parts 1 to 255

// A literal run of k bytes after a copy: its announcing bit, its length and
// its bytes.
constexpr std::uint32_t LiteralBits(std::uint32_t k) {
  return 1 + GammaBits(k) + 8 * k;
}

// A copy of k bytes from a new offset of size class c (the bit width of its
// high part) is this plus GammaBits(k - 1): the announcing bit, the high
// part, the low byte, less the length's first bit that the low byte holds.
constexpr std::uint32_t NewOffsetBase(int size_class) {
  return 1 + (2 * static_cast<std::uint32_t>(size_class) - 1) + 8 - 1;
}

inline int SizeClass(std::uint32_t offset) {
  return std::bit_width(OffsetHigh(offset));
}

// Minima over spans of a table filled from its last entry to its first: a
// sparse table whose entry (level j, p) is the least of [p, p + 2^j).
class SuffixMin {
 public:
  explicit SuffixMin(std::size_t size)
      : size_(size), levels_(static_cast<std::size_t>(std::bit_width(size))) {
    for (auto& level : levels_) level.resize(size);
  }

  // Entries after p are set already.
  void Set(std::size_t p, std::uint32_t value) {
    levels_[0][p] = std::uint64_t{value} << 32 | p;
    for (std::size_t j = 1; j < levels_.size(); ++j) {
      const std::size_t q = p + (std::size_t{1} << (j - 1));
      levels_[j][p] = q < size_ ? std::min(levels_[j - 1][p], levels_[j - 1][q])
                                : levels_[j - 1][p];
    }
  }

  // The least value in [lo, hi] in the high half, its place in the low.
  std::uint64_t Min(std::size_t lo, std::size_t hi) const {
    const int j = std::bit_width(hi - lo + 1) - 1;
    return std::min(levels_[j][lo], levels_[j][hi - (std::size_t{1} << j) + 1]);
  }

 private:
  std::size_t size_;
  std::vector<std::vector<std::uint64_t>> levels_;
};

struct Least {
  std::uint32_t bits = kInf;
  std::uint32_t m = 0;
};

// The least of GammaBits(m) + table[base + m] for m in [lo, hi], taken over
// the spans of m whose codes are of one length.
inline Least GammaSpanMin(const SuffixMin& table, std::size_t base,
                          std::uint32_t lo, std::uint32_t hi) {
  Least best;
  for (int t = std::bit_width(lo) - 1; t < 32 && (std::uint32_t{1} << t) <= hi;
       ++t) {
    const std::uint32_t a = std::max(lo, std::uint32_t{1} << t);
    const std::uint32_t b = std::min(hi, (std::uint32_t{2} << t) - 1);
    const std::uint64_t found = table.Min(base + a, base + b);
    const std::uint32_t bits =
        static_cast<std::uint32_t>(found >> 32) + 2 * t + 1;
    if (bits < best.bits) {
      best = {bits, static_cast<std::uint32_t>(found) -
                        static_cast<std::uint32_t>(base)};
    }
  }
  return best;
}

}  // namespace morvane::spectrum::zx0
