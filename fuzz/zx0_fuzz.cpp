// Fuzzes the ZX0 decompressor with the input as a stream of either version,
// and the compressor with the start of the input as data.
//
// Invariants: the decompressor never makes more bytes than its bound; a
// stream it takes comes out the same under a bound of exactly its output,
// is refused as expanding beyond a bound one byte smaller, and is truncated
// without its last byte; whatever the compressor makes of any bytes
// decompresses to them, in both versions.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "spectrum/screen_geometry.hpp"
#include "spectrum/zx0.hpp"

namespace morvane::spectrum {
namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "zx0 invariant broken: %s\n", what);
  std::abort();
}

// The compressor takes a few milliseconds a screen; on shorter data it
// keeps the fuzzer quick.
constexpr std::size_t kRoundTripBytes = 256;

void CheckRoundTrip(std::span<const std::uint8_t> data) {
  if (data.empty()) return;
  for (const Zx0Version version : {Zx0Version::kV2, Zx0Version::kClassic}) {
    const std::vector<std::uint8_t> stream = CompressZx0(data, version);
    const Zx0Decoded decoded = DecompressZx0(stream, data.size(), version);
    Require(decoded.ok(), "a compressed stream decompresses");
    Require(decoded.bytes.size() == data.size() &&
                std::equal(data.begin(), data.end(), decoded.bytes.begin()),
            "a compressed stream gives its bytes back");
  }
}

void CheckStream(std::span<const std::uint8_t> stream, Zx0Version version) {
  const Zx0Decoded decoded = DecompressZx0(stream, kFullScreenSize, version);
  Require(decoded.bytes.size() <= kFullScreenSize,
          "no more bytes than the bound are made");
  Require(decoded.ok() || !Zx0FaultText(decoded.fault, 1).empty(),
          "a refused stream has a reason");
  if (!decoded.ok()) return;
  const std::size_t size = decoded.bytes.size();
  const Zx0Decoded exact = DecompressZx0(stream, size, version);
  Require(exact.ok() && exact.bytes == decoded.bytes,
          "a bound of exactly the output is enough");
  if (size > 0) {
    const Zx0Decoded short_bound = DecompressZx0(stream, size - 1, version);
    Require(short_bound.fault == Zx0Fault::kBeyondBound,
            "a bound one byte short is passed");
    Require(short_bound.bytes.size() <= size - 1,
            "no more bytes than a short bound are made");
  }
  const Zx0Decoded cut =
      DecompressZx0(stream.first(stream.size() - 1), kFullScreenSize, version);
  Require(cut.fault == Zx0Fault::kTruncated,
          "a stream without its last byte is truncated");
  if (size <= kRoundTripBytes) CheckRoundTrip(decoded.bytes);
}

}  // namespace
}  // namespace morvane::spectrum

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace morvane::spectrum;
  const std::span<const std::uint8_t> input(data, size);
  CheckStream(input, Zx0Version::kV2);
  CheckStream(input, Zx0Version::kClassic);
  CheckRoundTrip(input.first(std::min(size, kRoundTripBytes)));
  return 0;
}
