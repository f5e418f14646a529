#include "picture/plain_math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace morvane::picture {
namespace {

// The rounding functions agree with the C library's exactly, halves and
// negative numbers included.
TEST(PlainMathTest, RoundingIsExact) {
  const std::vector<double> values = {0,
                                      -0.0,
                                      0.25,
                                      0.5,
                                      0.75,
                                      1,
                                      1.5,
                                      2.5,
                                      -0.25,
                                      -0.5,
                                      -1.5,
                                      -2.5,
                                      3.49,
                                      3.51,
                                      -3.49,
                                      -3.51,
                                      255.5,
                                      1e15 + 0.5,
                                      7e9,
                                      -7e9,
                                      191.99999999,
                                      0.49999999999999994,
                                      4503599627370497.0};
  for (const double x : values) {
    EXPECT_EQ(Floor(x), std::floor(x)) << x;
    EXPECT_EQ(Ceil(x), std::ceil(x)) << x;
    EXPECT_EQ(Round(x), std::round(x)) << x;
    EXPECT_EQ(LRound(x), std::lround(x)) << x;
  }
}

// Exp and Log within a few units in the last place, Pow within ten, over
// the ranges the conversions use them in and beyond; the sRGB table made
// with Pow is the one the C library's powf made.
TEST(PlainMathTest, ExpLogAndPowAreWithinAFewUnitsInTheLastPlace) {
  const auto close = [](double got, double want) {
    return std::abs(got - want) <= 1e-15 * std::abs(want);
  };
  const auto near = [](double got, double want) {
    return std::abs(got - want) <= 4e-15 * std::abs(want);
  };
  for (double x = -700; x <= 700; x += 0.37) {
    EXPECT_PRED2(close, Exp(x), std::exp(x)) << x;
  }
  for (double x = 1e-300; x < 1e300; x *= 3.7) {
    EXPECT_NEAR(Log(x), std::log(x), 4e-16 * std::abs(std::log(x)) + 1e-16)
        << x;
  }
  EXPECT_NEAR(Log(5e-324), std::log(5e-324), 1e-12);
  // The sRGB curve, both ways, at every level and between.
  for (int level = 1; level <= 255 * 4; ++level) {
    const double s = level / (255.0 * 4);
    EXPECT_PRED2(near, Pow(s, 2.4), std::pow(s, 2.4)) << s;
    EXPECT_PRED2(near, Pow(s, 1 / 2.4), std::pow(s, 1 / 2.4)) << s;
  }
  for (int level = 0; level < 256; ++level) {
    const float encoded = static_cast<float>(level) / 255.0f;
    const float base = (encoded + 0.055f) / 1.055f;
    EXPECT_EQ(static_cast<float>(Pow(base, 2.4f)), std::pow(base, 2.4f))
        << level;
  }
  EXPECT_EQ(Pow(0, 2.4), 0);
  EXPECT_EQ(Pow(0.3, 0), 1);
  EXPECT_EQ(Exp(-800), 0);
  EXPECT_TRUE(std::isinf(Exp(800)));
}

}  // namespace
}  // namespace morvane::picture
