/*
 * Checks ConvertScreen, which turns a source image, a 62-byte header and then 192 rows of 32 bytes
 * stored bottom row first, into a Spectrum display file with every bit inverted. Byte positions
 * are tested against a separately written walk and hand-worked pairs; patterned images then show
 * the inversion, the edge rows, the ignored header and a reused output. Each test builds its own
 * images, so none depends on another.
 */
#include "spectrum/screen_conversion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane::spectrum {
namespace {

SourceImage FilledSource(std::uint8_t header, std::uint8_t pixels) {
  SourceImage source;
  std::fill(source.begin(), source.begin() + kPixelDataOffset, header);
  std::fill(source.begin() + kPixelDataOffset, source.end(), pixels);
  return source;
}

// The source offset each screen offset is taken from, found by the backward
// walk with its line, row and third offsets, independently of the formula
// the conversion uses.
std::vector<std::size_t> SourceOffsetsByBackwardWalk() {
  std::vector<std::size_t> from(kDisplayFileSize, 0);
  std::size_t j = 6205;
  std::size_t line = 0, row = 0, third = 0;
  for (int y = 0; y < 192; ++y) {
    for (int c = 31; c >= 0; --c) {
      from[line + row + third + static_cast<std::size_t>(c)] = j;
      --j;
    }
    // The next line down lies 256 bytes on. After eight lines the walk goes to the next character
    // row, 32 bytes on, and after eight rows to the next third.
    line += 256;
    if (line == 2048) {
      line = 0;
      row += 32;
      if (row == 256) {
        row = 0;
        third += 2048;
      }
    }
  }
  // 6144 steps down from 6205 end just below the first pixel byte. ASSERT_EQ would not compile
  // here, as it needs a function returning void.
  EXPECT_EQ(j, 61u);
  return from;
}

TEST(ConvertScreen, EveryScreenByteComesFromTheByteTheBackwardWalkNames) {
  // Two conversions carry the low and the high byte of each source offset,
  // so together they tell where every screen byte came from.
  SourceImage low{}, high{};
  for (std::size_t p = 0; p < kSourceImageSize; ++p) {
    low[p] = static_cast<std::uint8_t>(p & 0xFF);
    high[p] = static_cast<std::uint8_t>(p >> 8);
  }
  ScreenImage low_screen, high_screen;
  ConvertScreen(low, low_screen);
  ConvertScreen(high, high_screen);

  const std::vector<std::size_t> expected = SourceOffsetsByBackwardWalk();
  for (std::size_t s = 0; s < kDisplayFileSize; ++s) {
    // ~ works on a promoted int, so each result is cut back to eight bits before the halves are
    // joined. Screen offset 0 holds 0xE1 and 0xE7, giving 0x1E | 0x18 << 8 = 6174.
    const std::size_t got =
        static_cast<std::uint8_t>(~low_screen[s]) |
        (static_cast<std::size_t>(static_cast<std::uint8_t>(~high_screen[s]))
         << 8);
    ASSERT_EQ(got, expected[s]) << "screen offset " << s;
  }
}

struct WorkedExample {
  std::size_t screen_offset;
  std::size_t source_offset;
};

TEST(ConvertScreen, WorkedExamplesOfTheOffsetTable) {
  const WorkedExample kExamples[] = {
      {0, 6174},    {31, 6205},   {32, 5918},   {224, 4382}, {256, 6142},
      {1792, 5950}, {2048, 4126}, {4096, 2078}, {6112, 62},  {6143, 93},
  };
  for (const WorkedExample& example : kExamples) {
    // Only the named source byte is 0x00, so only its screen byte is 0xFF.
    SourceImage source = FilledSource(0x00, 0xFF);
    source[example.source_offset] = 0x00;
    ScreenImage screen;
    ConvertScreen(source, screen);
    for (std::size_t s = 0; s < kDisplayFileSize; ++s) {
      ASSERT_EQ(screen[s], s == example.screen_offset ? 0xFF : 0x00)
          << "source offset " << example.source_offset << ", screen offset "
          << s;
    }
  }
}

TEST(ConvertScreen, LineOffsetsOfTheInterleavedOrder) {
  EXPECT_EQ(ScreenLineOffset(0), 0u);
  EXPECT_EQ(ScreenLineOffset(8), 32u);
  EXPECT_EQ(ScreenLineOffset(1), 256u);
  EXPECT_EQ(ScreenLineOffset(64), 2048u);
  EXPECT_EQ(ScreenLineOffset(191), 6112u);
}

TEST(ConvertScreen, EveryBitIsInvertedInPlace) {
  struct Case {
    std::uint8_t source;
    std::uint8_t screen;
  };
  // Lopsided values tell inversion from mirroring: 0x80 with its bits also reversed would give
  // 0xFE, not 0x7F.
  const Case kCases[] = {{0x0F, 0xF0}, {0x80, 0x7F}, {0x00, 0xFF},
                         {0xFF, 0x00}, {0xAA, 0x55}, {0x01, 0xFE}};
  for (const Case& c : kCases) {
    const SourceImage source = FilledSource(0x42, c.source);
    ScreenImage screen;
    ConvertScreen(source, screen);
    for (std::size_t s = 0; s < kDisplayFileSize; ++s) {
      ASSERT_EQ(screen[s], c.screen)
          << "source byte " << int{c.source} << ", screen offset " << s;
    }
  }
}

TEST(ConvertScreen, FirstStoredRowBecomesTheBottomLine) {
  SourceImage source = FilledSource(0, 0xFF);
  std::fill(source.begin() + 62, source.begin() + 94, 0xAA);
  ScreenImage screen;
  ConvertScreen(source, screen);
  for (std::size_t s = 0; s < kDisplayFileSize; ++s) {
    ASSERT_EQ(screen[s], s >= 6112 ? 0x55 : 0x00) << "screen offset " << s;
  }
}

TEST(ConvertScreen, LastStoredRowBecomesTheTopLineInItsOwnByteOrder) {
  SourceImage source = FilledSource(0, 0xFF);
  for (std::size_t c = 0; c < 32; ++c) {
    source[6174 + c] = static_cast<std::uint8_t>(c);
  }
  ScreenImage screen;
  ConvertScreen(source, screen);
  for (std::size_t s = 0; s < kDisplayFileSize; ++s) {
    // 0xFF - s is the inverse of the stored value s, rising from left to right: the rows change
    // order, the bytes within a row do not.
    const std::uint8_t expected =
        s < 32 ? static_cast<std::uint8_t>(0xFF - s) : 0x00;
    ASSERT_EQ(screen[s], expected) << "screen offset " << s;
  }
}

TEST(ConvertScreen, TheFirst62BytesAreNeverRead) {
  SourceImage with_header{}, with_zeros{};
  for (std::size_t p = 0; p < kSourceImageSize; ++p) {
    with_header[p] = static_cast<std::uint8_t>(p * 7 + 3);
  }
  with_zeros = with_header;
  std::fill(with_zeros.begin(), with_zeros.begin() + 62, 0);
  with_header[0] = 'B';
  with_header[1] = 'M';
  with_header[61] = 0xFF;
  ScreenImage a, b;
  ConvertScreen(with_header, a);
  ConvertScreen(with_zeros, b);
  EXPECT_EQ(a, b);
}

TEST(ConvertScreen, ASecondConversionLeavesNothingOfTheFirst) {
  SourceImage first{}, second{};
  for (std::size_t p = 0; p < kSourceImageSize; ++p) {
    first[p] = static_cast<std::uint8_t>(p * 13);
    second[p] = static_cast<std::uint8_t>(p * 29 + 5);
  }
  ScreenImage reused, fresh;
  ConvertScreen(first, reused);
  ConvertScreen(second, reused);
  // A byte the conversion left unwritten would keep 0x5A here but a value from the first image in
  // the reused screen.
  fresh.fill(0x5A);
  ConvertScreen(second, fresh);
  EXPECT_EQ(reused, fresh);
}

}  // namespace
}  // namespace morvane::spectrum
