#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "spectrum/zx0_parse.hpp"

// The blocks of a shortest ZX0 stream, found quickly where the input allows.
namespace morvane::spectrum::zx0 {

// The blocks of a shortest stream for a nonempty input, or nothing when an
// offset had more runs worth keeping ahead of a position than its list
// holds (then ExactParse, slower, finds them).
std::optional<std::vector<Step>> LaneParse(std::span<const std::uint8_t> input);

}  // namespace morvane::spectrum::zx0
