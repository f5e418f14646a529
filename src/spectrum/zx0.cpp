/*
 * Encodes the steps of a parse as a ZX0 stream and expands such a stream again. CompressZx0 leaves
 * the choice of blocks to the parses and only writes them; DecompressZx0 is a state machine in
 * which the last block's kind and one bit select the next. Bits and whole bytes share one
 * sequence, so both functions must handle them in exactly the same order, and a change to a
 * block's coding has to be made in both.
 */
#include "spectrum/zx0.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "spectrum/zx0_bits.hpp"
#include "spectrum/zx0_exact.hpp"
#include "spectrum/zx0_lanes.hpp"
#include "spectrum/zx0_parse.hpp"

// The stream written from the parse's blocks, and read back.
namespace morvane::spectrum {
namespace {

using zx0::BitReader;
using zx0::BitWriter;
using zx0::Block;
using zx0::kEndMarker;
using zx0::OffsetHigh;

// The longest block a reader takes: twice it still fits the reader's number.
constexpr std::uint32_t kLargestLength = 0x7FFF'FFFF;

}  // namespace

std::vector<std::uint8_t> CompressZx0(std::span<const std::uint8_t> input,
                                      Zx0Version version) {
  if (input.empty()) throw std::invalid_argument("nothing to compress");
  const bool invert = version == Zx0Version::kV2;
  std::vector<std::uint8_t> out;
  out.reserve(input.size() / 2 + 16);
  BitWriter writer(out);
  std::size_t position = 0;
  bool first = true;
  std::optional<std::vector<zx0::Step>> steps = zx0::LaneParse(input);
  if (!steps) {
    steps = input.size() <= kZx0ThoroughLimit ? zx0::ExactParse(input)
                                              : zx0::ShortestParse(input);
  }
  for (const zx0::Step& step : *steps) {
    switch (step.block) {
      case Block::kLiteral:
        // The first block has no selecting bit, as the reader starts by expecting a literal. Later
        // a 0 means a literal after a copy but a repeat after a literal, so two literals in a row
        // cannot be expressed.
        if (!first) writer.Bit(false);
        writer.Gamma(step.length, false);
        for (std::uint32_t i = 0; i < step.length; ++i) {
          writer.Byte(input[position + i]);
        }
        break;
      case Block::kRepeat:
        writer.Bit(false);
        writer.Gamma(step.length, false);
        break;
      case Block::kNewOffset: {
        writer.Bit(true);
        // Offset 300 with length 5: the high part is 299 / 128 + 1 = 3 and low is 43, so the byte
        // is (127 - 43) << 1 = 168. The reader gets back 3 * 128 - 84 = 300.
        writer.Gamma(OffsetHigh(step.offset), invert);
        const std::uint32_t low = (step.offset - 1) % 128;
        // A gamma code starts at 1, so a copy from a new offset must be at least 2 bytes long.
        const std::uint32_t coded = step.length - 1;
        // The byte's lowest bit is the first bit of the length's code: a 1
        // when the code is that bit alone.
        writer.Byte(
            static_cast<std::uint8_t>((127 - low) << 1 | (coded == 1 ? 1 : 0)));
        writer.Gamma(coded, false, 1);
        break;
      }
      case Block::kStart:
        break;
    }
    // Copies advance the position too, since it indexes the input and not the stream.
    position += step.length;
    first = false;
  }
  // The end is written like a new offset whose high part is 256, one more than the largest real
  // one, 255.
  writer.Bit(true);
  writer.Gamma(kEndMarker, invert);
  return out;
}

Zx0Decoded DecompressZx0(std::span<const std::uint8_t> stream,
                         std::size_t max_output, Zx0Version version) {
  const bool invert = version == Zx0Version::kV2;
  Zx0Decoded result;
  std::vector<std::uint8_t>& out = result.bytes;
  BitReader reader(stream);
  // The bytes still allowed. Each block is checked against this before it is made, so the
  // subtraction cannot wrap. The cap keeps BitReader::Gamma's 2 * v + 1 within 32 bits.
  auto room = [&] {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(max_output - out.size(), kLargestLength));
  };
  // Goes byte by byte because a copy may overlap its own output: offset 1 and length 5 repeat the
  // last byte five times.
  auto copy = [&](std::size_t offset, std::uint32_t length) {
    for (std::uint32_t i = 0; i < length; ++i) {
      const std::uint8_t byte = out[out.size() - offset];
      out.push_back(byte);
    }
  };
  // A repeat may come before any new offset. Offset 1 is valid by then, as the first literal has
  // made at least one byte.
  std::size_t last_offset = 1;
  enum class Next { kLiteral, kRepeat, kNewOffset } next = Next::kLiteral;
  for (;;) {
    std::uint32_t length = 0;
    Zx0Fault fault = Zx0Fault::kNone;
    bool bit = false;
    switch (next) {
      case Next::kLiteral:
        // With no room left the limit is 0, so even a length of 1 is refused.
        fault = reader.Gamma(length, false, room(), Zx0Fault::kBeyondBound);
        for (std::uint32_t i = 0; fault == Zx0Fault::kNone && i < length; ++i) {
          std::uint8_t byte;
          if (reader.Byte(byte)) {
            out.push_back(byte);
          } else {
            fault = Zx0Fault::kTruncated;
          }
        }
        if (fault == Zx0Fault::kNone && !reader.Bit(bit)) {
          fault = Zx0Fault::kTruncated;
        }
        next = bit ? Next::kNewOffset : Next::kRepeat;
        break;
      case Next::kRepeat:
        fault = reader.Gamma(length, false, room(), Zx0Fault::kBeyondBound);
        if (fault == Zx0Fault::kNone) {
          copy(last_offset, length);
          if (!reader.Bit(bit)) fault = Zx0Fault::kTruncated;
        }
        next = bit ? Next::kNewOffset : Next::kLiteral;
        break;
      case Next::kNewOffset: {
        std::uint32_t high = 0;
        // The limit lets 256 through as the end marker; 257 and above are too far.
        fault = reader.Gamma(high, invert, kEndMarker, Zx0Fault::kOffsetTooFar);
        if (fault != Zx0Fault::kNone) break;
        if (high == kEndMarker) {
          if (!reader.AtEnd()) result.fault = Zx0Fault::kTooLong;
          return result;
        }
        std::uint8_t low;
        if (!reader.Byte(low)) {
          fault = Zx0Fault::kTruncated;
          break;
        }
        // The result runs from 1 (high 1, low bits 127) to 32640 (high 255, low bits 0).
        const std::size_t offset = high * 128 - (low >> 1);
        // This also covers later repeats: last_offset is set only after this test, and the output
        // never shrinks.
        if (offset > out.size()) {
          fault = Zx0Fault::kOffsetBeforeStart;
          break;
        }
        // The length is stored less one, so it may be one more than room.
        const std::uint32_t space = room();
        // With 5 bytes of room the stored length may be 4. The test for zero keeps the subtraction
        // from wrapping to a huge limit.
        fault = reader.Gamma(length, false, space == 0 ? 0 : space - 1,
                             Zx0Fault::kBeyondBound, (low & 1) != 0);
        if (fault != Zx0Fault::kNone) break;
        last_offset = offset;
        copy(offset, length + 1);
        if (!reader.Bit(bit)) fault = Zx0Fault::kTruncated;
        next = bit ? Next::kNewOffset : Next::kLiteral;
        break;
      }
    }
    if (fault != Zx0Fault::kNone) {
      result.fault = fault;
      return result;
    }
  }
}

std::string Zx0FaultText(Zx0Fault fault, std::size_t max_output) {
  switch (fault) {
    case Zx0Fault::kNone:
      return {};
    case Zx0Fault::kTruncated:
      return "truncated: the stream ends before its end marker";
    case Zx0Fault::kTooLong:
      return "too long: bytes follow the end marker";
    case Zx0Fault::kOffsetBeforeStart:
      return "a copy reaches back before the start of the output";
    case Zx0Fault::kOffsetTooFar:
      return "a copy reaches back more than " + std::to_string(kZx0MaxOffset) +
             " bytes";
    case Zx0Fault::kBeyondBound:
      // The caller must pass the bound it gave DecompressZx0, because Zx0Decoded does not keep it.
      return "it expands beyond " + std::to_string(max_output) + " bytes";
  }
  return {};
}

}  // namespace morvane::spectrum
