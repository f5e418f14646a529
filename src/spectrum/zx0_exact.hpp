#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "spectrum/zx0_parse.hpp"

// The blocks of a stream no other stream for the input is shorter than.
namespace morvane::spectrum::zx0 {

// The blocks of a shortest stream for a nonempty input, in order. Its time
// and memory grow with the input's runs of equal bytes at each distance
// (for each offset, each stretch where a byte equals the one that far
// back): a few hundred thousand on a detailed screen, up to a few million
// on a screen of noise in two byte values.
std::vector<Step> ExactParse(std::span<const std::uint8_t> input);

}  // namespace morvane::spectrum::zx0
