#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The offsets that the ZX0 parse tries for a copy from a new offset at each
// position of its input: few enough that the parse stays quick, and among
// them those that a shortest stream takes.
namespace morvane::spectrum::zx0 {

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

  explicit NearestOffsets(std::span<const std::uint8_t> input);

  std::span<const std::uint16_t> At(std::size_t position) const {
    return {&offsets[position * kMaxFound], counts[position]};
  }
};

// Where each common offset's matches of two bytes or more begin, position
// by position: a copy that goes on from the byte before was tried there.
struct CommonStarts {
  std::vector<std::uint32_t> first;  // a position's starts begin here
  std::vector<std::uint16_t> offsets;
  std::vector<std::uint16_t> all;  // the common offsets, smallest first

  CommonStarts(std::span<const std::uint8_t> input,
               const NearestOffsets& nearest);

  std::span<const std::uint16_t> At(std::size_t position) const {
    return {offsets.data() + first[position],
            offsets.data() + first[position + 1]};
  }
};

}  // namespace morvane::spectrum::zx0
