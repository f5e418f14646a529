#include "spectrum/zx0.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "spectrum/screen_geometry.hpp"
#include "spectrum/zx0_exact.hpp"
#include "spectrum/zx0_lanes.hpp"
#include "spectrum/zx0_varied_screens.hpp"
#include "support/temp_dir.hpp"

namespace morvane::spectrum {
namespace {

using Bytes = std::vector<std::uint8_t>;
using zx0_screens::StreamLength;
using zx0_screens::VariedScreen;
using zx0_screens::VariedScreens;

constexpr std::size_t kBound = kFullScreenSize;

Bytes ReadFixture(const std::string& name) {
  const std::string text =
      testing::ReadFile(MORVANE_SOURCE_DIR "/tests/fixtures/zx0/" + name);
  return Bytes(text.begin(), text.end());
}

const char* VersionName(Zx0Version version) {
  return version == Zx0Version::kV2 ? "version 2" : "classic";
}

// The inputs of tests/fixtures/zx0, with the streams the reference
// compressor made of them (NAME.zx0 and NAME.classic.zx0), whose sizes are
// the shortest it could find.
constexpr const char* kSamples[] = {
    "blank.scr", "checker.scr", "disc.scr",     "noise.scr",
    "one.bin",   "runs.bin",    "text6144.scr", "two.bin",
};

Bytes SampleStream(const std::string& name, Zx0Version version) {
  return ReadFixture(name +
                     (version == Zx0Version::kV2 ? ".zx0" : ".classic.zx0"));
}

TEST(Zx0SamplesTest, EverySampleStreamUnpacksToItsInput) {
  for (const char* name : kSamples) {
    const Bytes input = ReadFixture(name);
    for (const Zx0Version version : {Zx0Version::kV2, Zx0Version::kClassic}) {
      const Zx0Decoded decoded =
          DecompressZx0(SampleStream(name, version), kBound, version);
      EXPECT_TRUE(decoded.ok()) << name << ", " << VersionName(version) << ": "
                                << Zx0FaultText(decoded.fault, kBound);
      EXPECT_EQ(decoded.bytes, input) << name << ", " << VersionName(version);
    }
  }
}

TEST(Zx0SamplesTest, OurStreamUnpacksToTheInputAndIsNoLongerThanTheSample) {
  for (const char* name : kSamples) {
    const Bytes input = ReadFixture(name);
    for (const Zx0Version version : {Zx0Version::kV2, Zx0Version::kClassic}) {
      const Bytes ours = CompressZx0(input, version);
      const Zx0Decoded decoded = DecompressZx0(ours, kBound, version);
      EXPECT_TRUE(decoded.ok()) << name << ", " << VersionName(version) << ": "
                                << Zx0FaultText(decoded.fault, kBound);
      EXPECT_EQ(decoded.bytes, input) << name << ", " << VersionName(version);
      EXPECT_LE(ours.size(), SampleStream(name, version).size())
          << name << ", " << VersionName(version);
    }
  }
}

TEST(Zx0SamplesTest, TheVersionsDifferOnlyInTheNewOffsetsHighParts) {
  // A blank screen is a byte, a copy of the rest of the pixels, a byte and
  // a copy of the rest of the attributes, then the end: the streams agree up
  // to the end marker, whose high part 256 is stored inverted in version 2.
  const Bytes v2 = CompressZx0(ReadFixture("blank.scr"), Zx0Version::kV2);
  const Bytes v1 = CompressZx0(ReadFixture("blank.scr"), Zx0Version::kClassic);
  EXPECT_EQ(v2, SampleStream("blank.scr", Zx0Version::kV2));
  EXPECT_EQ(v1, SampleStream("blank.scr", Zx0Version::kClassic));
  ASSERT_EQ(v1.size(), v2.size());
  EXPECT_TRUE(std::equal(v1.begin(), v1.begin() + 8, v2.begin()));
  EXPECT_NE(v1, v2);
}

TEST(Zx0SamplesTest, AStreamReadAsTheOtherVersionIsNotTakenForItsInput) {
  for (const char* name : {"disc.scr", "text6144.scr"}) {
    const Bytes input = ReadFixture(name);
    const Zx0Decoded decoded = DecompressZx0(
        SampleStream(name, Zx0Version::kV2), kBound, Zx0Version::kClassic);
    EXPECT_FALSE(decoded.ok() && decoded.bytes == input) << name;
    EXPECT_LE(decoded.bytes.size(), kBound) << name;
  }
}

// The shortest stream's length in bits, by trying every block from every
// position with every last offset: slow, and independent of the compressor.
std::uint32_t Gamma(std::uint32_t v) {
  return 2 * static_cast<std::uint32_t>(std::bit_width(v)) - 1;
}

std::size_t ShortestStreamLength(const Bytes& in) {
  const std::size_t n = in.size();
  constexpr std::uint32_t kNone = 0xFFFFFFFF;
  // After a literal run and after a copy, by position and last offset.
  std::vector<std::uint32_t> literal((n + 1) * (n + 1), kNone);
  std::vector<std::uint32_t> copy((n + 1) * (n + 1), kNone);
  auto at = [n](std::vector<std::uint32_t>& v, std::size_t p,
                std::size_t o) -> std::uint32_t& { return v[p * (n + 1) + o]; };
  auto lower = [](std::uint32_t& slot, std::uint32_t cost) {
    slot = std::min(slot, cost);
  };
  for (std::size_t p = 0; p < n; ++p) {
    std::uint32_t cheapest = kNone;
    for (std::size_t o = 1; o <= n; ++o) {
      cheapest = std::min({cheapest, at(literal, p, o), at(copy, p, o)});
    }
    for (std::size_t o = 1; o <= n; ++o) {
      // A literal run: the first block, without its announcing bit, or one
      // after a copy.
      const std::uint32_t before =
          p == 0 ? (o == 1 ? 0 : kNone) : at(copy, p, o);
      const std::uint32_t announce = p == 0 ? 0 : 1;
      for (std::size_t k = 1; before != kNone && p + k <= n; ++k) {
        lower(at(literal, p + k, o), before + announce +
                                         Gamma(static_cast<std::uint32_t>(k)) +
                                         8 * static_cast<std::uint32_t>(k));
      }
      if (o > p) continue;
      // A copy from the last offset, after a literal run.
      const std::uint32_t after_literal = at(literal, p, o);
      for (std::size_t k = 1; after_literal != kNone && p + k <= n &&
                              in[p + k - 1] == in[p + k - 1 - o];
           ++k) {
        lower(at(copy, p + k, o),
              after_literal + 1 + Gamma(static_cast<std::uint32_t>(k)));
      }
      // A copy from a new offset, after anything but the start.
      const std::uint32_t high = static_cast<std::uint32_t>((o - 1) / 128 + 1);
      for (std::size_t k = 1;
           p > 0 && p + k <= n && in[p + k - 1] == in[p + k - 1 - o]; ++k) {
        if (k < 2) continue;
        lower(at(copy, p + k, o), cheapest + 1 + Gamma(high) + 8 +
                                      Gamma(static_cast<std::uint32_t>(k - 1)) -
                                      1);
      }
    }
  }
  std::uint32_t best = kNone;
  for (std::size_t o = 1; o <= n; ++o) {
    best = std::min({best, at(literal, n, o), at(copy, n, o)});
  }
  return (best + 1 + Gamma(256) + 7) / 8;
}

// Short inputs of few distinct bytes, with repeats near and far: where the
// choice of offsets matters most for their size.
std::vector<Bytes> SmallInputs() {
  std::mt19937 random(20);
  std::vector<Bytes> inputs;
  for (int i = 0; i < 120; ++i) {
    Bytes input(1 + random() % 100);
    const unsigned kinds = 1 + random() % 4;
    for (std::size_t p = 0; p < input.size(); ++p) {
      const unsigned choice = random() % 4;
      if (p >= 8 && choice == 0) {
        input[p] = input[p - 1 - random() % 8];
      } else if (p >= 16 && choice == 1) {
        input[p] = input[p - 16];
      } else {
        input[p] = static_cast<std::uint8_t>(random() % kinds * 37);
      }
    }
    inputs.push_back(input);
  }
  return inputs;
}

TEST(Zx0CompressTest, SmallInputsComeOutAtTheShortestStream) {
  for (const Bytes& input : SmallInputs()) {
    const Bytes ours = CompressZx0(input, Zx0Version::kV2);
    EXPECT_EQ(ours.size(), ShortestStreamLength(input))
        << input.size() << " bytes";
  }
}

TEST(Zx0CompressTest, AnEmptyInputIsRefused) {
  EXPECT_THROW(CompressZx0({}, Zx0Version::kV2), std::invalid_argument);
}

// Inputs of 1 to 6912 bytes: noise, runs, repeats of earlier stretches near
// and far, and mixtures of them.
Bytes FuzzInput(std::mt19937& random, std::size_t size) {
  Bytes input(size);
  const unsigned style = random() % 4;
  std::size_t p = 0;
  while (p < size) {
    const unsigned part = style == 3 ? random() % 3 : style;
    std::size_t length = 1 + random() % 300;
    length = std::min(length, size - p);
    if (part == 0) {
      for (std::size_t i = 0; i < length; ++i) {
        input[p + i] = static_cast<std::uint8_t>(random());
      }
    } else if (part == 1) {
      std::fill_n(input.begin() + p, length,
                  static_cast<std::uint8_t>(random() % 3 * 0x7F));
    } else if (p > 0) {
      const std::size_t from = random() % p;
      for (std::size_t i = 0; i < length; ++i) {
        input[p + i] = input[from + i];  // may overlap what it makes
      }
      if (random() % 2 == 0) input[p + random() % length] ^= 0x10;
    }
    p += length;
  }
  return input;
}

TEST(Zx0CompressTest, FuzzedInputsComeBackWhole) {
  std::mt19937 random(6912);
  std::vector<std::size_t> sizes = {1, 2, 3, 127, 128, 129, 6144, 6912};
  for (int i = 0; i < 40; ++i) sizes.push_back(1 + random() % 6912);
  for (const std::size_t size : sizes) {
    const Bytes input = FuzzInput(random, size);
    for (const Zx0Version version : {Zx0Version::kV2, Zx0Version::kClassic}) {
      const Bytes stream = CompressZx0(input, version);
      const Zx0Decoded decoded = DecompressZx0(stream, size, version);
      ASSERT_TRUE(decoded.ok()) << size << " bytes, " << VersionName(version)
                                << ": " << Zx0FaultText(decoded.fault, size);
      ASSERT_EQ(decoded.bytes, input)
          << size << " bytes, " << VersionName(version);
    }
  }
}

TEST(Zx0CompressTest, CopiesReachBackAsFarAsTheFormatAllows) {
  // 20000 bytes of noise said twice: the second half is one copy from
  // 20000 back, within the 32640 a copy can reach.
  std::mt19937 random(1);
  Bytes input(20000);
  for (auto& byte : input) byte = static_cast<std::uint8_t>(random());
  input.insert(input.end(), input.begin(), input.end());
  const Bytes stream = CompressZx0(input, Zx0Version::kV2);
  EXPECT_LT(stream.size(), 20100u);
  const Zx0Decoded decoded =
      DecompressZx0(stream, input.size(), Zx0Version::kV2);
  EXPECT_TRUE(decoded.ok()) << Zx0FaultText(decoded.fault, input.size());
  EXPECT_EQ(decoded.bytes, input);
}

TEST(Zx0OptimumTest, PartsOfVariedScreensComeOutAtTheShortestStream) {
  // The exhaustive search finishes on a few hundred bytes: stretches of the
  // pixels, where the lines and rows meet, and of the attributes.
  for (const VariedScreen& screen : VariedScreens(10, 27)) {
    for (const std::size_t from : {0u, 2016u, 6144u, 6600u}) {
      const Bytes part(screen.bytes.begin() + from,
                       screen.bytes.begin() + from + 300);
      const std::size_t best = ShortestStreamLength(part);
      for (const Zx0Version version : {Zx0Version::kV2, Zx0Version::kClassic}) {
        const Bytes ours = CompressZx0(part, version);
        EXPECT_EQ(ours.size(), best)
            << screen.what << ", from " << from << ", " << VersionName(version);
        EXPECT_EQ(DecompressZx0(ours, part.size(), version).bytes, part)
            << screen.what << ", from " << from << ", " << VersionName(version);
      }
    }
  }
}

TEST(Zx0OptimumTest, WholeScreensComeBackAndBothSearchesAgree) {
  // The quick search keeps a few runs ahead for each offset; the slower one
  // keeps them all. Where the quick one finishes, their streams are as long.
  for (const VariedScreen& screen : VariedScreens(10, 27)) {
    const std::size_t thorough = StreamLength(zx0::ExactParse(screen.bytes));
    const auto quick = zx0::LaneParse(screen.bytes);
    if (quick) {
      EXPECT_EQ(StreamLength(*quick), thorough) << screen.what;
    }
    for (const Zx0Version version : {Zx0Version::kV2, Zx0Version::kClassic}) {
      const Bytes ours = CompressZx0(screen.bytes, version);
      EXPECT_EQ(ours.size(), thorough)
          << screen.what << ", " << VersionName(version);
      const Zx0Decoded decoded = DecompressZx0(ours, kBound, version);
      EXPECT_TRUE(decoded.ok()) << screen.what;
      EXPECT_EQ(decoded.bytes, screen.bytes)
          << screen.what << ", " << VersionName(version);
    }
  }
}

TEST(Zx0OptimumTest, TheSamplesComeOutAsShortAsTheReferenceOrShorter) {
  // The reference is exact on all but the noise, where a literal run longer
  // than it writes saves 18 bytes.
  for (const char* name : kSamples) {
    const Bytes input = ReadFixture(name);
    const std::size_t ours = CompressZx0(input, Zx0Version::kV2).size();
    const std::size_t sample = SampleStream(name, Zx0Version::kV2).size();
    if (std::string(name) == "noise.scr") {
      EXPECT_EQ(ours + 18, sample);
    } else {
      EXPECT_EQ(ours, sample) << name;
    }
  }
}

// Streams written bit by bit, for the faults a compressor never makes.
class StreamWriter {
 public:
  void Bit(bool bit) {
    if (mask_ == 0) {
      bit_byte_ = bytes_.size();
      bytes_.push_back(0);
      mask_ = 0x80;
    }
    if (bit) bytes_[bit_byte_] |= mask_;
    mask_ >>= 1;
  }
  void Byte(std::uint8_t byte) { bytes_.push_back(byte); }
  void Number(std::uint32_t v, bool invert = false) {
    for (int digit = std::bit_width(v) - 2; digit >= 0; --digit) {
      Bit(false);
      Bit((((v >> digit) & 1) != 0) != invert);
    }
    Bit(true);
  }
  // A literal run of `text` (announced unless it is the first block).
  void Literal(const std::string& text, bool first = false) {
    if (!first) Bit(false);
    Number(static_cast<std::uint32_t>(text.size()));
    for (const char c : text) Byte(static_cast<std::uint8_t>(c));
  }
  // A copy from a new offset; high 256 ends the stream.
  void NewOffset(std::uint32_t high, std::uint8_t low_byte,
                 std::uint32_t length) {
    Bit(true);
    Number(high, true);
    if (high == 256) return;
    // The byte's lowest bit is the first bit of the length's number.
    const bool alone = length - 1 == 1;
    Byte(static_cast<std::uint8_t>(low_byte << 1 | (alone ? 1 : 0)));
    if (alone) return;
    // The rest of the number, after its first bit (a 0).
    const std::uint32_t v = length - 1;
    bool skipped = false;
    for (int digit = std::bit_width(v) - 2; digit >= 0; --digit) {
      if (skipped) Bit(false);
      skipped = true;
      Bit(((v >> digit) & 1) != 0);
    }
    Bit(true);
  }
  void End() { NewOffset(256, 0, 0); }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  std::size_t bit_byte_ = 0;
  std::uint8_t mask_ = 0;
};

TEST(Zx0DecompressTest, HandWrittenStreamsWithCopiesNearAndFar) {
  StreamWriter writer;
  writer.Literal("ab", true);
  writer.NewOffset(1, 127 - 1, 6);  // offset 2: "ababab"
  writer.Literal("c");
  writer.Bit(false);  // a copy from the last offset
  writer.Number(3);   // "bcb"
  writer.End();
  const Zx0Decoded decoded =
      DecompressZx0(writer.bytes(), 100, Zx0Version::kV2);
  EXPECT_TRUE(decoded.ok()) << Zx0FaultText(decoded.fault, 100);
  const std::string text(decoded.bytes.begin(), decoded.bytes.end());
  EXPECT_EQ(text,
            "abababab"
            "c"
            "bcb");
}

TEST(Zx0DecompressTest, EachBadStreamIsRefusedForItsReason) {
  const Bytes disc = SampleStream("disc.scr", Zx0Version::kV2);
  Bytes too_long = disc;
  too_long.push_back(0);
  StreamWriter before_start;  // one byte made, a copy from 2 back
  before_start.Literal("a", true);
  before_start.NewOffset(1, 127 - 1, 2);
  before_start.End();
  StreamWriter too_far;  // a high part of 257
  too_far.Literal("a", true);
  too_far.Bit(true);
  too_far.Number(257, true);
  too_far.Byte(0);
  StreamWriter huge_number;  // a literal run of 2^31 bytes
  huge_number.Number(0x80000000u);

  struct Case {
    const char* what;
    Bytes stream;
    std::size_t bound;
    Zx0Fault fault;
  };
  const Case cases[] = {
      {"nothing", {}, kBound, Zx0Fault::kTruncated},
      {"cut in its first byte", Bytes(disc.begin(), disc.begin() + 1), kBound,
       Zx0Fault::kTruncated},
      {"cut in the middle", Bytes(disc.begin(), disc.begin() + 200), kBound,
       Zx0Fault::kTruncated},
      {"cut before its last byte", Bytes(disc.begin(), disc.end() - 1), kBound,
       Zx0Fault::kTruncated},
      {"a byte after the end", too_long, kBound, Zx0Fault::kTooLong},
      {"a copy from before the start", before_start.bytes(), kBound,
       Zx0Fault::kOffsetBeforeStart},
      {"an offset past 32640", too_far.bytes(), kBound,
       Zx0Fault::kOffsetTooFar},
      {"a screen for a bound one byte short", disc, kBound - 1,
       Zx0Fault::kBeyondBound},
      {"a screen for a bound of 6144", disc, kDisplayFileSize,
       Zx0Fault::kBeyondBound},
      {"a number past any bound", huge_number.bytes(), kBound,
       Zx0Fault::kBeyondBound},
  };
  for (const Case& c : cases) {
    const Zx0Decoded decoded =
        DecompressZx0(c.stream, c.bound, Zx0Version::kV2);
    EXPECT_EQ(decoded.fault, c.fault)
        << c.what << ": " << Zx0FaultText(decoded.fault, c.bound);
    EXPECT_LE(decoded.bytes.size(), c.bound) << c.what;
  }
}

TEST(Zx0DecompressTest, EveryCutOfAStreamIsTruncatedAndMakesNoMore) {
  for (const char* name : {"checker.scr", "runs.bin"}) {
    const Bytes input = ReadFixture(name);
    const Bytes stream = SampleStream(name, Zx0Version::kClassic);
    for (std::size_t cut = 0; cut < stream.size(); ++cut) {
      const Zx0Decoded decoded = DecompressZx0(std::span(stream).first(cut),
                                               kBound, Zx0Version::kClassic);
      ASSERT_EQ(decoded.fault, Zx0Fault::kTruncated)
          << name << " cut at " << cut;
      ASSERT_TRUE(
          std::equal(decoded.bytes.begin(), decoded.bytes.end(), input.begin()))
          << name << " cut at " << cut;
    }
  }
}

TEST(Zx0DecompressTest, AStreamThatFitsItsBoundExactlyIsWhole) {
  const Bytes text = ReadFixture("text6144.scr");
  const Zx0Decoded decoded =
      DecompressZx0(SampleStream("text6144.scr", Zx0Version::kV2), text.size(),
                    Zx0Version::kV2);
  EXPECT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.bytes, text);
}

TEST(Zx0DecompressTest, TheReasonsInWords) {
  EXPECT_EQ(Zx0FaultText(Zx0Fault::kNone, kBound), "");
  EXPECT_EQ(Zx0FaultText(Zx0Fault::kTruncated, kBound),
            "truncated: the stream ends before its end marker");
  EXPECT_EQ(Zx0FaultText(Zx0Fault::kTooLong, kBound),
            "too long: bytes follow the end marker");
  EXPECT_EQ(Zx0FaultText(Zx0Fault::kOffsetBeforeStart, kBound),
            "a copy reaches back before the start of the output");
  EXPECT_EQ(Zx0FaultText(Zx0Fault::kOffsetTooFar, kBound),
            "a copy reaches back more than 32640 bytes");
  EXPECT_EQ(Zx0FaultText(Zx0Fault::kBeyondBound, 6912),
            "it expands beyond 6912 bytes");
}

}  // namespace
}  // namespace morvane::spectrum
