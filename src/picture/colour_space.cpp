/*
 * Converts colours between 8-bit sRGB, linear light and OKLab. Decoding reads a table filled once
 * from the transfer curve, while encoding works the curve out for each value.
 */
#include "picture/colour_space.hpp"

#include <algorithm>

#include "picture/plain_math.hpp"

namespace morvane::picture {
namespace {

float DecodeSrgb(float encoded) {
  return encoded <= 0.04045f
             ? encoded / 12.92f
             : static_cast<float>(Pow((encoded + 0.055f) / 1.055f, 2.4f));
}

float EncodeSrgb(float linear) {
  return linear <= 0.0031308f
             ? 12.92f * linear
             : 1.055f * static_cast<float>(Pow(linear, 1 / 2.4f)) - 0.055f;
}

}  // namespace

const std::array<float, 256>& SrgbToLinearTable() {
  // Filled once, on the first call, even if several threads arrive together.
  static const std::array<float, 256> table = [] {
    std::array<float, 256> values{};
    for (int level = 0; level < 256; ++level) {
      values[static_cast<std::size_t>(level)] =
          DecodeSrgb(static_cast<float>(level) / 255.0f);
    }
    return values;
  }();
  return table;
}

std::uint8_t LinearToSrgb(float value) {
  // Clamping first keeps the level within 0 to 255: an overshoot of 2.0 becomes 1.0 and gives 255.
  const float clamped = std::clamp(value, 0.0f, 1.0f);
  return static_cast<std::uint8_t>(LRound(EncodeSrgb(clamped) * 255.0f));
}

Oklab ToOklab(Linear c) {
  float root[3];
  for (int i = 0; i < 3; ++i) {
    // CubeRoot raises its input to at least 1e-30, so black gives roots near 1e-10, not 0.
    root[i] = CubeRoot(kLinearToLms[i][0] * c.r + kLinearToLms[i][1] * c.g +
                       kLinearToLms[i][2] * c.b);
  }
  float lab[3];
  for (int i = 0; i < 3; ++i) {
    lab[i] = kLmsToOklab[i][0] * root[0] + kLmsToOklab[i][1] * root[1] +
             kLmsToOklab[i][2] * root[2];
  }
  return {lab[0], lab[1], lab[2]};
}

}  // namespace morvane::picture
