#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "spectrum/zx0.hpp"

// The bits of a ZX0 stream, for its compressor and decompressor: Elias
// gamma numbers in single bits interleaved with whole bytes, and the
// numbers that tell the blocks apart.
namespace morvane::spectrum::zx0 {

// The number that marks the end, in a new offset's high part.
inline constexpr std::uint32_t kEndMarker = 256;

// Bits of the Elias gamma code of v >= 1: a 0 and a digit for each digit
// below the top one, then a 1.
constexpr std::uint32_t GammaBits(std::uint32_t v) {
  return 2 * static_cast<std::uint32_t>(std::bit_width(v)) - 1;
}

// The high part of an offset as it is stored (1 to 255).
constexpr std::uint32_t OffsetHigh(std::uint32_t offset) {
  return (offset - 1) / 128 + 1;
}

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

}  // namespace morvane::spectrum::zx0
