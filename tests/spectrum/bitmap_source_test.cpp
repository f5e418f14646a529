/*
 * Checks how a block of bytes is judged and turned into the image that the screen conversion
 * takes. The length is tested first, then the "BM" signature, then the bitmap header, so the tests
 * hold the earlier conditions fixed while they vary a later one. Sources without the signature
 * must pass through as stored, while accepted bitmaps have their pixels moved into place and
 * inverted when index 1 is the darker colour. Several tests carry the image on through
 * ConvertScreen and compare the resulting picture with the one the bitmap was made from. The last
 * test holds the check against the separate BMP reader, so the two must change together.
 */
#include "spectrum/bitmap_source.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "picture/bmp_picture.hpp"
#include "spectrum/screen_conversion.hpp"
#include "support/test_bitmaps.hpp"

namespace morvane::spectrum {
namespace {

using testing::AsymmetricPicture;
using testing::BitmapOptions;
using testing::FirstDifference;
using testing::MakeBitmap;
using testing::Picture;
using testing::PictureOfScreen;

// The fixed seed gives the same bytes on each run, so a failure can be repeated from the seed
// alone.
std::vector<std::uint8_t> RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// Sources rejected by the size test, whatever they hold.
TEST(PrepareSource, RejectsEveryLengthButOneWholeRecord) {
  struct Case {
    std::size_t length;
    std::int64_t record_count;
  };
  // The expected count is the number of whole 6206-byte records: 6205 gives 0, 12412 gives 2 and
  // 62060 gives 10. Lengths from 6206 to 12411 hold exactly one and so are absent here.
  const Case kCases[] = {{6205, 0}, {0, 0}, {12412, 2}, {62060, 10}, {1, 0}};
  for (const Case& c : kCases) {
    for (const bool with_signature : {false, true}) {
      std::vector<std::uint8_t> bytes = RandomBytes(c.length, 7);
      // Lengths 0 and 1 have no room for the two signature bytes, so writing them would run past
      // the vector.
      if (with_signature && c.length >= 2) {
        bytes[0] = 'B';
        bytes[1] = 'M';
      }
      SourceImage image{};
      const SourceCheck check = PrepareSource(bytes, image);
      EXPECT_EQ(check.kind, SourceKind::kWrongLength) << c.length;
      EXPECT_FALSE(check.Accepted()) << c.length;
      EXPECT_EQ(check.record_count, c.record_count) << c.length;
    }
  }
}

TEST(PrepareSource, TheSizeTestComesBeforeTheHeader) {
  // A proper bitmap padded to 12412 bytes is two records long.
  const std::vector<std::uint8_t> bytes =
      MakeBitmap(AsymmetricPicture(), {.length = 12412});
  SourceImage image{};
  const SourceCheck check = PrepareSource(bytes, image);
  EXPECT_EQ(check.kind, SourceKind::kWrongLength);
  EXPECT_EQ(check.record_count, 2);
}

TEST(PrepareSource, OnlyTheLengthIsNeededToRejectALongSource) {
  SourceImage image{};
  // This overload takes the length apart from the bytes, so a caller can have a long source turned
  // down before reading its contents.
  const SourceCheck check = PrepareSource(62060, {}, image);
  EXPECT_EQ(check.kind, SourceKind::kWrongLength);
  EXPECT_EQ(check.record_count, 10);
}

TEST(PrepareSource, FewerBytesThanTheLengthPromisedAreNotConverted) {
  const std::vector<std::uint8_t> bytes(6000, 0);
  SourceImage image{};
  // The promised length alone would count as one record, but only 6000 bytes are supplied, so the
  // expected count is 0.
  const SourceCheck check = PrepareSource(6206, bytes, image);
  EXPECT_FALSE(check.Accepted());
  EXPECT_EQ(check.record_count, 0);
}

// Files that begin with "BM" but are not 256x192 1-bit bitmaps; each is
// 6206 bytes long, so only its header can reject it.
TEST(PrepareSource, RejectsBitmapsOfOtherShapesAndBrokenHeaders) {
  struct Case {
    std::string what;
    BitmapOptions options;
  };
  // Each entry departs from an otherwise acceptable bitmap. 512 x 96 has the same 512 / 8 * 96 =
  // 6144 pixel bytes as 256 x 192, so the amount of data cannot give it away. An offset of 100
  // fails because 100 + 6144 = 6244 exceeds 6206, and 53 fails because the two headers take up
  // bytes 0 to 53.
  const std::vector<Case> kCases = {
      {"512 x 96", {.width = 512, .height = 96}},
      {"256 x -96", {.height = -96}},
      {"255 wide", {.width = 255}},
      {"mirrored width", {.width = -256}},
      {"193 high", {.height = 193}},
      {"4 bits per pixel", {.bits_per_pixel = 4}},
      {"8 bits per pixel", {.bits_per_pixel = 8}},
      {"run-length compressed", {.compression = 1}},
      {"bit fields", {.compression = 3}},
      {"pixel offset past the end", {.pixel_offset_field = 100}},
      {"pixel offset far past the end", {.pixel_offset_field = 0xFFFFFFFF}},
      {"pixel offset inside the headers", {.pixel_offset_field = 0}},
      {"pixel offset just inside the info header", {.pixel_offset_field = 53}},
      {"core header (12 bytes)", {.info_size = 12, .length = 6206}},
      {"64-byte header", {.info_size = 64, .length = 6206}},
      {"header size 0", {.info_size = 0, .length = 6206}},
      {"header size 2^32 - 1", {.info_size = 0xFFFFFFFF, .length = 6206}},
  };
  for (const Case& c : kCases) {
    std::vector<std::uint8_t> bytes =
        MakeBitmap(AsymmetricPicture(), c.options);
    // The options change the size of the file, so it is cut or padded to one record; otherwise the
    // length test could reject it first.
    bytes.resize(6206, 0);
    SourceImage image{};
    const SourceCheck check = PrepareSource(bytes, image);
    EXPECT_EQ(check.kind, SourceKind::kNotABitmap) << c.what;
    EXPECT_EQ(check.record_count, 1) << c.what;
  }
}

TEST(PrepareSource, RejectsBMFilesOfGarbage) {
  for (unsigned seed = 0; seed < 200; ++seed) {
    // The longest source is 6206 + 199 * 31 = 12375 bytes, still below two records, so the length
    // test passes for each seed and the header has to decide.
    std::vector<std::uint8_t> bytes = RandomBytes(6206 + seed * 31, seed);
    bytes[0] = 'B';
    bytes[1] = 'M';
    SourceImage image{};
    EXPECT_EQ(PrepareSource(bytes, image).kind, SourceKind::kNotABitmap)
        << "seed " << seed;
  }
}

TEST(PrepareSource, SourcesWithoutTheSignatureAreTakenAsStored) {
  struct Case {
    std::string what;
    std::vector<std::uint8_t> bytes;
  };
  // The signature must match in case and in order: "Bm" and "MB" both count as raw, even when a
  // proper bitmap header follows.
  std::vector<std::uint8_t> almost = RandomBytes(6206, 3);
  almost[0] = 'B';
  almost[1] = 'm';
  std::vector<std::uint8_t> swapped = MakeBitmap(AsymmetricPicture());
  swapped[0] = 'M';
  swapped[1] = 'B';
  const std::vector<Case> kCases = {
      {"6206 zeros", std::vector<std::uint8_t>(6206, 0)},
      {"random 6206", RandomBytes(6206, 1)},
      {"random 12411", RandomBytes(12411, 2)},
      {"Bm", almost},
      {"MB header", swapped},
  };
  for (const Case& c : kCases) {
    SourceImage image{};
    const SourceCheck check = PrepareSource(c.bytes, image);
    EXPECT_EQ(check.kind, SourceKind::kRaw) << c.what;
    EXPECT_EQ(check.record_count, 1) << c.what;
    // The comparison runs over the length of the image, so for the 12411-byte source the bytes
    // beyond it are not looked at.
    EXPECT_TRUE(std::equal(image.begin(), image.end(), c.bytes.begin()))
        << c.what;
  }
}

// Every header form, row order and palette order gives the upright,
// unshifted picture with the dark pixels as ink.
TEST(PrepareSource, BitmapsComeOutUprightWithDarkPixelsAsInk) {
  const Picture picture = AsymmetricPicture();
  // Five header sizes, two row orders, two palette orders and two gaps make 40 bitmaps of one
  // picture, and all must convert to the same screen.
  for (const std::uint32_t info_size : {40u, 52u, 56u, 108u, 124u}) {
    for (const std::int32_t height : {192, -192}) {
      for (const bool white_first : {false, true}) {
        for (const std::size_t gap : {std::size_t{0}, std::size_t{6}}) {
          const std::string what = "header " + std::to_string(info_size) +
                                   ", height " + std::to_string(height) +
                                   (white_first ? ", white" : ", black") +
                                   " first, gap " + std::to_string(gap);
          const std::vector<std::uint8_t> bytes =
              MakeBitmap(picture, {.info_size = info_size,
                                   .height = height,
                                   .white_first = white_first,
                                   .gap = gap});
          SourceImage image{};
          const SourceCheck check = PrepareSource(bytes, image);
          ASSERT_EQ(check.kind, SourceKind::kBitmap) << what;
          EXPECT_EQ(check.top_down, height < 0) << what;
          // With white as entry 0, black is entry 1, so the dark index follows the palette order.
          EXPECT_EQ(check.dark_is_index_one, white_first) << what;
          ScreenImage screen;
          ConvertScreen(image, screen);
          EXPECT_EQ(FirstDifference(PictureOfScreen(screen), picture), "")
              << what;
        }
      }
    }
  }
}

TEST(PrepareSource, ALongerBitmapUsesItsPixelOffsetNotThe62ndByte) {
  const Picture picture = AsymmetricPicture();
  // The longer info header puts the pixels at byte 14 + 124 + 8 = 146 at the earliest, so reading
  // from byte 62 would shift the picture. 12411 is the longest length that still holds one record.
  for (const std::int64_t length : {-1, 12411}) {
    const std::vector<std::uint8_t> bytes =
        MakeBitmap(picture, {.info_size = 124, .length = length});
    SourceImage image{};
    ASSERT_EQ(PrepareSource(bytes, image).kind, SourceKind::kBitmap);
    ScreenImage screen;
    ConvertScreen(image, screen);
    EXPECT_EQ(FirstDifference(PictureOfScreen(screen), picture), "") << length;
  }
}

TEST(PrepareSource, TheClassicBitmapGivesExactlyTheRawResult) {
  const std::vector<std::uint8_t> bytes = MakeBitmap(AsymmetricPicture());
  ASSERT_EQ(bytes.size(), 6206u);
  SourceImage image{};
  ASSERT_EQ(PrepareSource(bytes, image).kind, SourceKind::kBitmap);
  // Here the headers and table take 14 + 40 + 8 = 62 bytes and the pixels 6144, 6206 in all, and
  // index 0 is already the dark one. Nothing has to move or be inverted, so the image equals the
  // file.
  EXPECT_TRUE(std::equal(image.begin(), image.end(), bytes.begin()));
}

// Without a usable colour table index 0 becomes ink, exactly as for a raw
// source, even when that makes a negative.
TEST(PrepareSource, WithoutAUsableTableIndexZeroIsInk) {
  struct Case {
    std::string what;
    BitmapOptions options;
    std::uint8_t entry0_grey;
    std::uint8_t entry1_grey;
  };
  const std::vector<Case> kCases = {
      {"no table",
       {.white_first = true, .with_table = false, .length = 6206},
       0,
       0},
      // The table's second entry would lie in the pixel data.
      {"half a table before the pixels",
       {.white_first = true, .pixel_offset_field = 58, .length = 6206},
       0xFF,
       0x00},
      {"equal entries", {.white_first = true}, 0x80, 0x80},
      {"entry 1 lighter", {.white_first = true}, 0x10, 0x11},
  };
  for (const Case& c : kCases) {
    std::vector<std::uint8_t> bytes =
        MakeBitmap(AsymmetricPicture(), c.options);
    // The greys are written only where a whole table exists. Without one, or with the pixel offset
    // set by hand, these positions may hold pixel data, and the writes would damage the picture.
    // Each entry takes four bytes, of which the first three are the colour.
    if (c.options.with_table && c.options.pixel_offset_field < 0) {
      std::fill_n(bytes.begin() + 54, 3, c.entry0_grey);
      std::fill_n(bytes.begin() + 58, 3, c.entry1_grey);
    }
    // The offset field is little-endian from byte 10; its low two bytes are enough for files this
    // small.
    const std::size_t pixel_offset = bytes[10] | bytes[11] << 8;
    SourceImage image{};
    const SourceCheck check = PrepareSource(bytes, image);
    ASSERT_EQ(check.kind, SourceKind::kBitmap) << c.what;
    EXPECT_FALSE(check.dark_is_index_one) << c.what;
    // The image keeps its pixels from byte 62 on, wherever the file had them, and here they must
    // arrive without inversion.
    EXPECT_TRUE(std::equal(image.begin() + 62, image.end(),
                           bytes.begin() + static_cast<long>(pixel_offset)))
        << c.what;
  }
}

// With the weights noted below, a full channel comes to 255 * 299 = 76245 for red, 149685 for
// green and 29070 for blue. The darker entry is the one with the smaller sum.
TEST(PrepareSource, DarknessIsWeightedLuminance) {
  struct Case {
    std::string what;
    std::uint8_t entry0[3];  // blue, green, red
    std::uint8_t entry1[3];
    bool dark_is_index_one;
  };
  const Case kCases[] = {
      // Green weighs most: pure green (587) is lighter than pure red (299).
      {"red then green", {0, 0, 255}, {0, 255, 0}, false},
      {"green then red", {0, 255, 0}, {0, 0, 255}, true},
      // Blue (114) is darker than red (299) though both are one channel.
      {"red then blue", {0, 0, 255}, {255, 0, 0}, true},
      {"white then black", {255, 255, 255}, {0, 0, 0}, true},
      {"black then white", {0, 0, 0}, {255, 255, 255}, false},
      // 299 * 1 vs 114 * 2: one step of red outweighs two of blue.
      {"one red then two blue", {0, 0, 1}, {2, 0, 0}, true},
  };
  for (const Case& c : kCases) {
    std::vector<std::uint8_t> bytes = MakeBitmap(AsymmetricPicture());
    std::copy_n(c.entry0, 3, bytes.begin() + 54);
    std::copy_n(c.entry1, 3, bytes.begin() + 58);
    SourceImage image{};
    const SourceCheck check = PrepareSource(bytes, image);
    ASSERT_EQ(check.kind, SourceKind::kBitmap) << c.what;
    EXPECT_EQ(check.dark_is_index_one, c.dark_is_index_one) << c.what;
    // Comparing one pixel byte shows whether the image was inverted: XOR gives 0xFF if each bit
    // was flipped and 0 if none was.
    EXPECT_EQ(image[62] ^ bytes[62], c.dark_is_index_one ? 0xFF : 0x00)
        << c.what;
  }
}

// One bitmap, one verdict: the picture modes read a 256x192 1-bit bitmap
// that this check accepts, dark pixels where it puts ink, and refuse one
// whose pixels it finds inside the headers, naming their offset.
TEST(PrepareSource, ThePictureReaderGivesTheSameVerdict) {
  struct Case {
    std::string what;
    BitmapOptions options;
    bool accepted;
  };
  // The offsets sit at the edges of what is allowed. 54 is the first byte after the headers and is
  // accepted even though it covers the table, while 53 is refused. 6206 - 6143 = 63 leaves one
  // byte too few, since 63 + 6144 = 6207.
  const std::vector<Case> kCases = {
      {"pixels after the table", {}, true},
      {"pixels inside the file header", {.pixel_offset_field = 14}, false},
      {"pixels at byte 0", {.pixel_offset_field = 0}, false},
      {"pixels on the header's last byte", {.pixel_offset_field = 53}, false},
      {"pixels on top of the colour table",
       {.pixel_offset_field = 54, .length = 6206},
       true},
      {"pixels on the table's second entry",
       {.white_first = true, .pixel_offset_field = 58, .length = 6206},
       true},
      {"no table", {.with_table = false, .length = 6206}, true},
      {"pixels past the end", {.pixel_offset_field = 6206 - 6143}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> bytes =
        MakeBitmap(AsymmetricPicture(), c.options);
    SourceImage image{};
    const SourceCheck check = PrepareSource(bytes, image);
    ASSERT_EQ(check.Accepted(), c.accepted);
    const picture::PictureRead read = picture::ReadBmpPicture(bytes);
    EXPECT_EQ(read.Read(), c.accepted) << read.reason;
    // If the reader disagrees, the failure is already recorded, and the checks below would use a
    // picture or a reason that does not fit the case.
    if (read.Read() != c.accepted) continue;
    const std::uint32_t offset = bytes[10] | bytes[11] << 8;
    if (!c.accepted) {
      // Only offsets below 54 fall inside the headers; the one past the end, 63, is refused too,
      // but its wording is not checked.
      if (offset < 54) {
        EXPECT_EQ(read.reason, "damaged BMP: its pixels start at byte " +
                                   std::to_string(offset) +
                                   ", inside its headers");
      }
      continue;
    }
    ScreenImage screen;
    ConvertScreen(image, screen);
    const Picture ink = PictureOfScreen(screen);
    Picture dark;
    for (int y = 0; y < 192; ++y) {
      for (int x = 0; x < 256; ++x) {
        // A pixel counts as dark when its green value is in the lower half of the range, and these
        // pixels must coincide with the ink of the converted screen.
        dark.Set(x, y, read.picture.at(x, y).g < 128);
      }
    }
    EXPECT_EQ(FirstDifference(dark, ink), "");
  }
}

}  // namespace
}  // namespace morvane::spectrum
