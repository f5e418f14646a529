#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// ZX0, the compressed stream that Spectrum programs unpack screens and data
// from: literal runs and copies of earlier output, with Elias gamma numbers
// in single bits interleaved with whole bytes.
namespace morvane::spectrum {

// The two forms of the stream. They code the same blocks; version 2 stores
// the bits of a new offset's high part inverted, the classic form (version
// 1) as they are.
enum class Zx0Version { kV2, kClassic };

// The farthest back a copy can reach.
inline constexpr std::size_t kZx0MaxOffset = 32640;

// Inputs up to this size always get the shortest stream there is.
inline constexpr std::size_t kZx0ThoroughLimit = 8192;

// A shortest stream for `input`: no stream for it is shorter, in either
// version. The parse keeps, for each offset, a few of the stretches ahead
// where it repeats; on the rare input that needs more, an input of up to
// kZx0ThoroughLimit bytes (any screen) is parsed again keeping them all,
// and a longer one by a quicker search that tries the offsets likeliest to
// pay, which may come out a few bytes longer.
// Throws std::invalid_argument for an empty input, which the stream cannot
// express (its first block is a literal run of at least one byte).
std::vector<std::uint8_t> CompressZx0(std::span<const std::uint8_t> input,
                                      Zx0Version version);

// Why a stream was refused.
enum class Zx0Fault {
  kNone,
  kTruncated,          // it ends before its end marker
  kTooLong,            // bytes follow the end marker
  kOffsetBeforeStart,  // a copy reaches back before the first byte made
  kOffsetTooFar,       // a new offset beyond kZx0MaxOffset
  kBeyondBound,        // it would make more than the bytes allowed
};

struct Zx0Decoded {
  // The whole output; after a fault, what was made before it.
  std::vector<std::uint8_t> bytes;
  Zx0Fault fault = Zx0Fault::kNone;
  bool ok() const { return fault == Zx0Fault::kNone; }
};

// Unpacks `stream`, never making more than `max_output` bytes: a block that
// would pass that bound is refused before any of it is made.
Zx0Decoded DecompressZx0(std::span<const std::uint8_t> stream,
                         std::size_t max_output, Zx0Version version);

// The reason in words, e.g. "it expands beyond 6912 bytes" for kBeyondBound
// with that bound; empty for kNone.
std::string Zx0FaultText(Zx0Fault fault, std::size_t max_output);

}  // namespace morvane::spectrum
