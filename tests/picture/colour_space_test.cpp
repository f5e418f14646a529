#include "picture/colour_space.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace morvane::picture {
namespace {

TEST(ColourSpaceTest, SrgbLevelsDecodeByTheTransferCurve) {
  const std::array<float, 256>& table = SrgbToLinearTable();
  EXPECT_EQ(table[0], 0.0f);
  EXPECT_EQ(table[255], 1.0f);
  // The linear part below 0.04045, and the curve above it.
  EXPECT_NEAR(table[10], 10 / 255.0 / 12.92, 1e-7);
  EXPECT_NEAR(table[128], std::pow((128 / 255.0 + 0.055) / 1.055, 2.4), 1e-6);
  EXPECT_NEAR(table[0xC0], 0.5271, 1e-4);
  for (int level = 0; level < 256; ++level) {
    EXPECT_EQ(LinearToSrgb(table[static_cast<std::size_t>(level)]), level);
  }
}

TEST(ColourSpaceTest, OklabOfGreysIsTheirLightnessAlone) {
  const Oklab white = ToOklab({1, 1, 1});
  EXPECT_NEAR(white.l, 1.0, 1e-4);
  EXPECT_NEAR(white.a, 0.0, 1e-4);
  EXPECT_NEAR(white.b, 0.0, 1e-4);
  const Oklab black = ToOklab({0, 0, 0});
  EXPECT_NEAR(black.l, 0.0, 1e-6);
  // A grey's lightness is the cube root of its luminance.
  const Oklab grey = ToOklab({0.2f, 0.2f, 0.2f});
  EXPECT_NEAR(grey.l, std::cbrt(0.2), 1e-4);
  // Ottosson's published value for pure red.
  const Oklab red = ToOklab({1, 0, 0});
  EXPECT_NEAR(red.l, 0.62796, 1e-4);
  EXPECT_NEAR(red.a, 0.22486, 1e-4);
  EXPECT_NEAR(red.b, 0.12585, 1e-4);
}

TEST(ColourSpaceTest, CubeRootsAreCloseOverTheRangeOfColours) {
  double worst = 0;
  for (double x = 1e-12; x < 4; x *= 1.001) {
    const double root = CubeRoot(static_cast<float>(x));
    worst = std::max(worst, std::abs(root - std::cbrt(x)) / std::cbrt(x));
  }
  EXPECT_LT(worst, 1e-6);
  EXPECT_LT(CubeRoot(0), 1e-9);
  EXPECT_LT(CubeRoot(-1), 1e-9);
  // Two steps are near enough where roots are only compared.
  EXPECT_NEAR(CubeRoot4<2>(Splat(0.3f))[2], std::cbrt(0.3), 5e-5);
}

}  // namespace
}  // namespace morvane::picture
