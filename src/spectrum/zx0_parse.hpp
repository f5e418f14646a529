#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The blocks of a shortest ZX0 stream for an input, found before any bit of
// it is written.
namespace morvane::spectrum::zx0 {

enum class Block : std::uint8_t { kStart, kLiteral, kRepeat, kNewOffset };

// One block of the stream: a literal run, a copy from the last offset or a
// copy from a new one, of `length` bytes of the input.
struct Step {
  Block block;
  std::uint32_t length;
  std::uint16_t offset;
};

// The blocks of a short stream for a nonempty input, in order, by trying
// the new offsets likeliest to pay: quick, and on a screen most often a few
// bits longer than the shortest. For inputs too long for ExactParse.
std::vector<Step> ShortestParse(std::span<const std::uint8_t> input);

}  // namespace morvane::spectrum::zx0
