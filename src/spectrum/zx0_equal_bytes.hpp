#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Finding equal bytes eight at a time: the parses compare the input with
// itself at a distance, a word at once.
namespace morvane::spectrum::zx0 {

// Eight bytes as a number, the first the lowest (a single load where the
// machine is little-endian).
inline std::uint64_t LoadLittle(const std::uint8_t* bytes) {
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
inline std::uint8_t ZeroBytes(std::uint64_t x) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  // The top bit of each byte that is zero, with no borrow between bytes.
  const std::uint64_t top = ~(((x & kLow7) + kLow7) | x | kLow7) >> 7;
  // Gathers bit 8i into bit 56 + i: the products do not overlap.
  return static_cast<std::uint8_t>((top * 0x0102040810204080u) >> 56);
}

}  // namespace morvane::spectrum::zx0
