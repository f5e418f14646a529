#include "picture/resize.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "picture/colour_space.hpp"

namespace morvane::picture {
namespace {

// The size the conversions resize to: a Spectrum screen's.
constexpr int kScreenWidth = 256;
constexpr int kScreenHeight = 192;

LinearImage ToScreen(const Picture& picture, FitMode mode) {
  return Resized(picture, kScreenWidth, kScreenHeight, mode);
}

FitGeometry ScreenGeometryFor(int width, int height, FitMode mode) {
  return FitGeometryFor(width, height, kScreenWidth, kScreenHeight, mode);
}

Picture RandomPicture(int width, int height, unsigned seed) {
  Picture picture(width, height);
  std::mt19937 random(seed);
  for (Rgb& pixel : picture.pixels()) {
    pixel = Rgb{static_cast<std::uint8_t>(random()),
                static_cast<std::uint8_t>(random()),
                static_cast<std::uint8_t>(random())};
  }
  return picture;
}

void ExpectNear(const Linear& got, const Linear& want, float tolerance,
                const char* what, int x, int y) {
  EXPECT_NEAR(got.r, want.r, tolerance) << what << " at " << x << "," << y;
  EXPECT_NEAR(got.g, want.g, tolerance) << what << " at " << x << "," << y;
  EXPECT_NEAR(got.b, want.b, tolerance) << what << " at " << x << "," << y;
}

TEST(FitTest, TheScreensSizeIsTakenAsItIs) {
  const Picture picture = RandomPicture(256, 192, 1);
  for (const FitMode mode :
       {FitMode::kPad, FitMode::kCrop, FitMode::kStretch}) {
    const LinearImage fitted = ToScreen(picture, mode);
    for (int y = 0; y < 192; ++y) {
      for (int x = 0; x < 256; ++x) {
        ASSERT_EQ(fitted.at(x, y), ToLinear(picture.at(x, y))) << x << "," << y;
      }
    }
  }
}

// 128 x 96 pixel art doubles crisply: every 2 x 2 block is its pixel, with
// no blending at the edges between pixels.
TEST(FitTest, WholeFactorsUpRepeatPixels) {
  const Picture picture = RandomPicture(128, 96, 2);
  const LinearImage fitted = ToScreen(picture, FitMode::kPad);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 256; ++x) {
      ASSERT_EQ(fitted.at(x, y), ToLinear(picture.at(x / 2, y / 2)))
          << x << "," << y;
    }
  }
  // Three times, with the picture centred: 64 x 64 pads to 192 x 192.
  const Picture small = RandomPicture(64, 64, 3);
  const LinearImage tripled = ToScreen(small, FitMode::kPad);
  EXPECT_EQ(tripled.at(32, 0), ToLinear(small.at(0, 0)));
  EXPECT_EQ(tripled.at(34, 2), ToLinear(small.at(0, 0)));
  EXPECT_EQ(tripled.at(35, 3), ToLinear(small.at(1, 1)));
  EXPECT_EQ(tripled.at(223, 191), ToLinear(small.at(63, 63)));
  EXPECT_EQ(tripled.at(31, 100), Linear{});
  EXPECT_EQ(tripled.at(224, 100), Linear{});
}

// 512 x 384 halves by averaging each 2 x 2 box in linear light.
TEST(FitTest, WholeFactorsDownAverageBoxesInLinearLight) {
  const Picture picture = RandomPicture(512, 384, 4);
  const LinearImage fitted = ToScreen(picture, FitMode::kPad);
  for (int y = 0; y < 192; y += 7) {
    for (int x = 0; x < 256; x += 5) {
      Linear sum;
      for (int k = 0; k < 4; ++k) {
        const Linear c = ToLinear(picture.at(2 * x + k % 2, 2 * y + k / 2));
        sum = {sum.r + c.r / 4, sum.g + c.g / 4, sum.b + c.b / 4};
      }
      ExpectNear(fitted.at(x, y), sum, 1e-6f, "box", x, y);
    }
  }
  // Black and white pixels in a checker average to half the light, not to
  // the sRGB level 128.
  Picture checker(512, 384);
  for (int y = 0; y < 384; ++y) {
    for (int x = 0; x < 512; ++x) {
      const std::uint8_t level = (x + y) % 2 ? 255 : 0;
      checker.at(x, y) = Rgb{level, level, level};
    }
  }
  ExpectNear(ToScreen(checker, FitMode::kPad).at(100, 100), {0.5f, 0.5f, 0.5f},
             1e-6f, "checker", 100, 100);
}

TEST(FitTest, OtherScalesAverageAreasDownAndInterpolateUp) {
  // Down by 2.5: each output pixel averages 2.5 x 2.5 input pixels, so a
  // flat picture stays flat and the mean light is kept.
  Picture flat(640, 480);
  for (Rgb& pixel : flat.pixels()) pixel = Rgb{200, 100, 50};
  const LinearImage down = ToScreen(flat, FitMode::kPad);
  for (int y = 0; y < 192; y += 13) {
    for (int x = 0; x < 256; x += 11) {
      ExpectNear(down.at(x, y), ToLinear(Rgb{200, 100, 50}), 1e-6f, "flat", x,
                 y);
    }
  }
  const Picture noisy = RandomPicture(640, 480, 5);
  double in = 0;
  double out = 0;
  for (const Rgb& pixel : noisy.pixels()) in += ToLinear(pixel).g;
  const LinearImage fitted = ToScreen(noisy, FitMode::kPad);
  for (const Linear& pixel : fitted.pixels()) out += pixel.g;
  EXPECT_NEAR(out / (256 * 192), in / (640 * 480), 1e-5);

  // Up by 1.5, bilinear: a horizontal ramp stays a ramp, between its ends.
  Picture ramp(128, 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      ramp.at(x, y) = Rgb{static_cast<std::uint8_t>(2 * x), 0, 0};
    }
  }
  const LinearImage up = ToScreen(ramp, FitMode::kPad);
  ASSERT_EQ(ScreenGeometryFor(128, 128, FitMode::kPad).left, 32);
  for (int x = 33; x < 223; ++x) {
    EXPECT_LE(up.at(x - 1, 50).r, up.at(x, 50).r) << x;
  }
  // The centre of output pixel 4 of the picture lies at input 4.5 / 1.5 -
  // 0.5 = 2.5, halfway between input pixels 2 and 3, in linear light.
  const float two = ToLinear(Rgb{4, 0, 0}).r;
  const float three = ToLinear(Rgb{6, 0, 0}).r;
  EXPECT_NEAR(up.at(32 + 4, 50).r, (two + three) / 2, 1e-6);
}

TEST(FitTest, GeometryOfPadCropAndStretch) {
  struct Case {
    int width, height;
    FitMode mode;
    FitGeometry want;
  };
  const Case cases[] = {
      // 4:3 fills the screen either way.
      {640, 480, FitMode::kPad, {0, 0, 256, 192, 0, 0, 640, 480}},
      {640, 480, FitMode::kCrop, {0, 0, 256, 192, 0, 0, 640, 480}},
      // Wide: pad leaves black above and below, crop cuts the sides.
      {1920, 1080, FitMode::kPad, {0, 24, 256, 144, 0, 0, 1920, 1080}},
      {1920, 1080, FitMode::kCrop, {0, 0, 256, 192, 240, 0, 1440, 1080}},
      // Tall: pad leaves black at the sides, crop cuts top and bottom.
      {480, 640, FitMode::kPad, {56, 0, 144, 192, 0, 0, 480, 640}},
      {480, 640, FitMode::kCrop, {0, 0, 256, 192, 0, 140, 480, 360}},
      {480, 640, FitMode::kStretch, {0, 0, 256, 192, 0, 0, 480, 640}},
      // Odd sizes: a cut of whole pixels starts on a whole pixel.
      {301, 192, FitMode::kCrop, {0, 0, 256, 192, 22, 0, 256, 192}},
      {300, 200, FitMode::kPad, {0, 10, 256, 171, 0, 0, 300, 200}},
      // The smallest and the thinnest pictures.
      {1, 1, FitMode::kPad, {32, 0, 192, 192, 0, 0, 1, 1}},
      {10'000, 1, FitMode::kPad, {0, 95, 256, 1, 0, 0, 10'000, 1}},
      {1, 10'000, FitMode::kPad, {127, 0, 1, 192, 0, 0, 1, 10'000}},
      {10'000, 1, FitMode::kStretch, {0, 0, 256, 192, 0, 0, 10'000, 1}},
  };
  for (const Case& c : cases) {
    const FitGeometry got = ScreenGeometryFor(c.width, c.height, c.mode);
    const std::string what = std::to_string(c.width) + " x " +
                             std::to_string(c.height) + " mode " +
                             std::to_string(static_cast<int>(c.mode));
    EXPECT_EQ(got.left, c.want.left) << what;
    EXPECT_EQ(got.top, c.want.top) << what;
    EXPECT_EQ(got.width, c.want.width) << what;
    EXPECT_EQ(got.height, c.want.height) << what;
    EXPECT_DOUBLE_EQ(got.source_left, c.want.source_left) << what;
    EXPECT_DOUBLE_EQ(got.source_top, c.want.source_top) << what;
    EXPECT_DOUBLE_EQ(got.source_width, c.want.source_width) << what;
    EXPECT_DOUBLE_EQ(got.source_height, c.want.source_height) << what;
  }
}

TEST(FitTest, PaddingIsBlackAndCroppingKeepsTheCentre) {
  // A wide picture, red left third, green middle, blue right third.
  Picture wide(960, 240);
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 960; ++x) {
      wide.at(x, y) = x < 320   ? Rgb{255, 0, 0}
                      : x < 640 ? Rgb{0, 255, 0}
                                : Rgb{0, 0, 255};
    }
  }
  const LinearImage padded = ToScreen(wide, FitMode::kPad);
  // 960 x 240 pads to 256 x 64 from line 64.
  EXPECT_EQ(padded.at(10, 63), Linear{});
  ExpectNear(padded.at(10, 64), {1, 0, 0}, 1e-6f, "red", 10, 64);
  ExpectNear(padded.at(250, 127), {0, 0, 1}, 1e-6f, "blue", 250, 127);
  EXPECT_EQ(padded.at(10, 128), Linear{});
  // Cropped, the screen shows the middle 320 x 240, all green.
  const LinearImage cropped = ToScreen(wide, FitMode::kCrop);
  for (const Linear& pixel : cropped.pixels()) {
    ASSERT_NEAR(pixel.g, 1.0f, 1e-6f);
    ASSERT_NEAR(pixel.r, 0.0f, 1e-6f);
  }
  // Stretched, each third covers a third of the screen.
  const LinearImage stretched = ToScreen(wide, FitMode::kStretch);
  EXPECT_NEAR(stretched.at(40, 100).r, 1.0f, 1e-6f);
  EXPECT_NEAR(stretched.at(128, 100).g, 1.0f, 1e-6f);
  EXPECT_NEAR(stretched.at(220, 100).b, 1.0f, 1e-6f);
}

TEST(FitTest, TheSmallestAndThinnestPicturesFit) {
  Picture dot(1, 1);
  dot.at(0, 0) = Rgb{255, 255, 255};
  for (const FitMode mode :
       {FitMode::kPad, FitMode::kCrop, FitMode::kStretch}) {
    const LinearImage fitted = ToScreen(dot, mode);
    EXPECT_EQ(fitted.at(128, 96), (Linear{1, 1, 1}));
    for (const Linear& pixel : fitted.pixels()) {
      ASSERT_TRUE(std::isfinite(pixel.r) && std::isfinite(pixel.g) &&
                  std::isfinite(pixel.b));
    }
  }
  const Picture line = RandomPicture(10'000, 1, 6);
  const Picture column = RandomPicture(1, 10'000, 7);
  for (const FitMode mode :
       {FitMode::kPad, FitMode::kCrop, FitMode::kStretch}) {
    for (const Picture* picture : {&line, &column}) {
      const LinearImage fitted = ToScreen(*picture, mode);
      for (const Linear& pixel : fitted.pixels()) {
        ASSERT_TRUE(std::isfinite(pixel.r) && pixel.r >= 0 && pixel.r <= 1);
      }
    }
  }
  EXPECT_EQ(ToScreen(Picture(), FitMode::kPad).at(0, 0), Linear{});
}

}  // namespace
}  // namespace morvane::picture
