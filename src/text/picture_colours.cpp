#include "text/picture_colours.hpp"

#include <array>

namespace morvane::text {
namespace {

// The components of the 256-colour palette's cube steps and grey ramp.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
constexpr int kCubeStart = 16;
constexpr int kGreyStart = 232;
constexpr int kGreyCount = 24;

constexpr Rgb24 PaletteColour(int index) {
  if (index >= kGreyStart) {
    const auto level = static_cast<std::uint8_t>(8 + 10 * (index - kGreyStart));
    return {level, level, level};
  }
  const int cube = index - kCubeStart;
  return {static_cast<std::uint8_t>(kCubeLevels[cube / 36]),
          static_cast<std::uint8_t>(kCubeLevels[cube / 6 % 6]),
          static_cast<std::uint8_t>(kCubeLevels[cube % 6])};
}

constexpr int DistanceSquared(Rgb24 a, Rgb24 b) {
  const int r = a.r - b.r;
  const int g = a.g - b.g;
  const int blue = a.b - b.b;
  return r * r + g * g + blue * blue;
}

}  // namespace

int NearestIn256(Rgb24 colour) {
  int best = kCubeStart;
  for (int index = kCubeStart; index < kGreyStart + kGreyCount; ++index) {
    if (DistanceSquared(PaletteColour(index), colour) <
        DistanceSquared(PaletteColour(best), colour)) {
      best = index;
    }
  }
  return best;
}

int PictureColourIn16(int colour) {
  const int ansi = PictureColourIn8(colour);
  return (colour & 8) != 0 && ansi != 0 ? ansi + 8 : ansi;
}

int PictureColourIn8(int colour) {
  // Green, red, blue in bits 2, 1, 0; ANSI puts blue in bit 2 and red in 0.
  return ((colour & 2) != 0 ? 1 : 0) | ((colour & 4) != 0 ? 2 : 0) |
         ((colour & 1) != 0 ? 4 : 0);
}

}  // namespace morvane::text
