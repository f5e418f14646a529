#include "spectrum/mono_screen.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "spectrum/palette_colours.hpp"
#include "support/sample_bitmap.hpp"

namespace morvane::spectrum {
namespace {

// The picture of a 256 x 192 1-bit bitmap with black for index 0 and white
// for index 1, as a reader hands it on: rows stored bottom-up from offset
// 62, the top bit of each byte the leftmost pixel.
Picture PictureOf(const std::string& bitmap, bool index_zero_is_white) {
  Picture picture(256, 192);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      const auto byte =
          static_cast<unsigned char>(bitmap[62 + 32 * (191 - y) + x / 8]);
      const bool index = (byte >> (7 - x % 8)) & 1;
      const std::uint8_t level = index != index_zero_is_white ? 255 : 0;
      picture.at(x, y) = Rgb{level, level, level};
    }
  }
  return picture;
}

std::string DisplayFile(const AttributedScreen& screen) {
  return std::string(screen.display.begin(), screen.display.end());
}

// Black pixels are ink, as in the screens Morvane has always made of such
// bitmaps, with every dither and whichever index the bitmap gives black.
TEST(MonoScreenTest, BlackAndWhitePicturesGiveTheScreenTheyAlwaysGave) {
  for (const unsigned seed : {0u, 1u, 77u}) {
    const std::string bitmap = testing::MakeSampleBitmap(seed);
    const std::string expected = testing::ExpectedScreenFile(bitmap);
    for (const Dither dither : {Dither::kNone, Dither::kFloydSteinberg,
                                Dither::kAtkinson, Dither::kOrdered}) {
      MonoOptions options;
      options.dither = dither;
      const AttributedScreen screen =
          ConvertToMonoScreen(PictureOf(bitmap, false), options);
      EXPECT_EQ(DisplayFile(screen), expected)
          << "seed " << seed << ", dither " << static_cast<int>(dither);
      for (const std::uint8_t attribute : screen.attributes) {
        ASSERT_EQ(attribute, 0x38);
      }
    }
  }
  // The same picture stored with white as index 0: the same screen.
  std::string inverted = testing::MakeSampleBitmap(5);
  const std::string expected = testing::ExpectedScreenFile(inverted);
  for (std::size_t i = 62; i < inverted.size(); ++i) {
    inverted[i] = static_cast<char>(~inverted[i]);
  }
  EXPECT_EQ(DisplayFile(ConvertToMonoScreen(PictureOf(inverted, true), {})),
            expected);
}

TEST(MonoScreenTest, DarkerPixelsTakeTheDarkerColourOfTheAttribute) {
  Picture picture(256, 192);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      const std::uint8_t level = x < 128 ? 20 : 230;
      picture.at(x, y) = Rgb{level, level, level};
    }
  }
  struct Case {
    std::uint8_t attribute;
    bool dark_is_ink;
  };
  // Black on white; white on black (ink lighter); BRIGHT yellow on blue;
  // one colour twice, set as for black on white.
  for (const Case& c : {Case{0x38, true}, Case{0x07, false}, Case{0x4E, false},
                        Case{0x3F, true}}) {
    MonoOptions options;
    options.dither = Dither::kNone;
    options.attribute = c.attribute;
    const AttributedScreen screen = ConvertToMonoScreen(picture, options);
    EXPECT_EQ(screen.Ink(10, 10), c.dark_is_ink) << int{c.attribute};
    EXPECT_EQ(screen.Ink(200, 10), !c.dark_is_ink) << int{c.attribute};
    EXPECT_EQ(screen.attributes[300], c.attribute);
  }
}

TEST(MonoScreenTest, TheThresholdIsTheMiddleOfTheLightness) {
  // Lightness is the cube root of luminance: the middle between black and
  // white is at luminance 1/8, sRGB level 99.
  for (const auto& [level, light] :
       {std::pair{97, false}, std::pair{101, true}}) {
    Picture picture(256, 192);
    for (Rgb& pixel : picture.pixels()) {
      pixel = Rgb{static_cast<std::uint8_t>(level),
                  static_cast<std::uint8_t>(level),
                  static_cast<std::uint8_t>(level)};
    }
    MonoOptions options;
    options.dither = Dither::kNone;
    EXPECT_EQ(ConvertToMonoScreen(picture, options).Ink(5, 5), !light) << level;
  }
}

double WhiteShare(std::uint8_t level, Dither dither) {
  Picture picture(256, 192);
  for (Rgb& pixel : picture.pixels()) pixel = Rgb{level, level, level};
  MonoOptions options;
  options.dither = dither;
  const AttributedScreen screen = ConvertToMonoScreen(picture, options);
  int white = 0;
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) white += !screen.Ink(x, y);
  }
  return white / (256.0 * 192);
}

TEST(MonoScreenTest, DithersKeepTheLightOfAGreyInLinearLight) {
  for (const std::uint8_t level : {50, 128, 200}) {
    const double wanted = ToLinear(Rgb{level, level, level}).r;
    EXPECT_NEAR(WhiteShare(level, Dither::kFloydSteinberg), wanted, 0.01)
        << int{level};
    EXPECT_NEAR(WhiteShare(level, Dither::kOrdered), wanted, 1 / 64.0)
        << int{level};
  }
  // Atkinson passes on three quarters of the error: a half stays a half,
  // but the tones off the middle are pushed away from it.
  EXPECT_NEAR(WhiteShare(188, Dither::kAtkinson), 0.5, 0.01);
  EXPECT_LT(WhiteShare(128, Dither::kAtkinson), ToLinear(Rgb{128, 128, 128}).r);
}

TEST(MonoScreenTest, OnlyAScreensSizeIsConvertedAsItIs) {
  EXPECT_THROW(MonoScreen(LinearImage(128, 96), Dither::kNone, 0x38),
               std::invalid_argument);
}

TEST(MonoScreenTest, PicturesOfOtherSizesAreFitted) {
  Picture small(128, 96);
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 128; ++x) {
      const std::uint8_t level = (x + y) % 2 ? 255 : 0;
      small.at(x, y) = Rgb{level, level, level};
    }
  }
  const AttributedScreen screen = ConvertToMonoScreen(small, {});
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      ASSERT_EQ(screen.Ink(x, y), (x / 2 + y / 2) % 2 == 0) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace morvane::spectrum
