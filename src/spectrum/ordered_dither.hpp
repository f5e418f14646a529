#pragma once

#include <array>
#include <cstdint>

namespace morvane::spectrum {

// The threshold pattern of the ordered dither: the 8 x 8 Bayer matrix, each
// of 0 to 63 once, so that a flat tone of k / 64 lights k pixels of every
// 8 x 8 block, spread as evenly as they can be. Pixel x, y of the screen
// takes entry (y % 8) * 8 + x % 8.
constexpr std::array<std::uint8_t, 64> BayerMatrix() {
  std::array<std::uint8_t, 64> matrix{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The bits of x ^ y and y interleaved, highest first.
      int value = 0;
      for (int bit = 0; bit < 3; ++bit) {
        const int xb = (x >> bit) & 1;
        const int yb = (y >> bit) & 1;
        value |= ((xb ^ yb) << (5 - 2 * bit)) | (yb << (4 - 2 * bit));
      }
      matrix[static_cast<std::size_t>(y) * 8 + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(value);
    }
  }
  return matrix;
}
inline constexpr std::array<std::uint8_t, 64> kBayer = BayerMatrix();

// The share of the lighter colour (0 to 1) above which pixel x, y takes it.
constexpr float BayerThreshold(int x, int y) {
  return (kBayer[static_cast<std::size_t>((y % 8) * 8 + x % 8)] + 0.5f) / 64.0f;
}

}  // namespace morvane::spectrum
