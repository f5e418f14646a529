#include "spectrum/mono_screen.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "spectrum/ordered_dither.hpp"
#include "spectrum/palette_colours.hpp"

namespace morvane::spectrum {
namespace {

float LuminanceOf(int palette_index) {
  return Luminance(PaletteLinear()[static_cast<std::size_t>(palette_index)]);
}

struct MonoTap {
  int dx;
  int dy;
  float weight;
};
constexpr std::array<MonoTap, 4> kFloydSteinberg = {{{1, 0, 7 / 16.0f},
                                                     {-1, 1, 3 / 16.0f},
                                                     {0, 1, 5 / 16.0f},
                                                     {1, 1, 1 / 16.0f}}};
// Three quarters of the error only, for its higher contrast.
constexpr std::array<MonoTap, 6> kAtkinson = {{{1, 0, 1 / 8.0f},
                                               {2, 0, 1 / 8.0f},
                                               {-1, 1, 1 / 8.0f},
                                               {0, 1, 1 / 8.0f},
                                               {1, 1, 1 / 8.0f},
                                               {0, 2, 1 / 8.0f}}};

// Error diffusion over the whole screen, left to right and top to bottom.
// `place` holds each pixel's place between the dark colour (0) and the
// light one (1) in linear light; `light` comes back 1 where a pixel takes
// the light colour. What would fall below the last row is dropped with the
// rows the loop no longer reads.
template <std::size_t kTaps>
void Diffuse(const std::vector<float>& place,
             const std::array<MonoTap, kTaps>& taps,
             std::vector<std::uint8_t>& light) {
  // Three rows of error, this one and the two below, with margins at the
  // sides: what falls into a margin, off the screen, is never read.
  constexpr int kMargin = 2;
  constexpr int kStride = kScreenWidth + 2 * kMargin;
  std::vector<float> error(static_cast<std::size_t>(3 * kStride));
  const auto row_of = [&error](int y) {
    return error.data() + static_cast<std::ptrdiff_t>(y % 3) * kStride +
           kMargin;
  };
  for (int y = 0; y < kScreenHeight; ++y) {
    float* below_below = row_of(y + 2);
    std::fill(below_below - kMargin, below_below + kScreenWidth + kMargin,
              0.0f);
    float* rows[3] = {row_of(y), row_of(y + 1), below_below};
    const std::size_t start = static_cast<std::size_t>(y) * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) {
      const float wanted =
          place[start + static_cast<std::size_t>(x)] + rows[0][x];
      const bool is_light = wanted > 0.5f;
      light[start + static_cast<std::size_t>(x)] = is_light;
      const float miss = wanted - (is_light ? 1.0f : 0.0f);
      for (const MonoTap& tap : taps)
        rows[tap.dy][x + tap.dx] += tap.weight * miss;
    }
  }
}

}  // namespace

AttributedScreen MonoScreen(const LinearImage& picture, Dither dither,
                            std::uint8_t attribute, const ScreenKind& kind) {
  if (picture.width() != kScreenWidth || picture.height() != kScreenHeight) {
    throw std::invalid_argument("a screen is made of 256 x 192 pixels");
  }
  // The darker colour is ink when ink is no lighter than paper (and when
  // the two are one colour).
  const Attribute colours(attribute);
  const bool ink_is_dark =
      LuminanceOf(colours.InkColour()) <= LuminanceOf(colours.PaperColour());

  // Each pixel's luminance is its share of the lighter colour: black all
  // dark, white all light, whatever the two colours' own light.
  std::vector<float> place(static_cast<std::size_t>(kScreenWidth) *
                           kScreenHeight);
  for (std::size_t i = 0; i < place.size(); ++i) {
    place[i] = std::clamp(Luminance(picture.pixels()[i]), 0.0f, 1.0f);
  }
  std::vector<std::uint8_t> is_light(place.size());
  switch (dither) {
    case Dither::kNone:
      // The middle in lightness, the cube root of luminance: 1/8.
      for (std::size_t i = 0; i < place.size(); ++i) {
        is_light[i] = place[i] > 0.125f;
      }
      break;
    case Dither::kOrdered:
      for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * kScreenWidth +
                                static_cast<std::size_t>(x);
          is_light[i] = place[i] > BayerThreshold(x, y);
        }
      }
      break;
    case Dither::kAtkinson:
      Diffuse(place, kAtkinson, is_light);
      break;
    case Dither::kFloydSteinberg:
      Diffuse(place, kFloydSteinberg, is_light);
      break;
  }

  AttributedScreen screen(kind);
  std::fill(screen.attributes.begin(), screen.attributes.end(), attribute);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool pixel_light =
          is_light[static_cast<std::size_t>(y) * kScreenWidth +
                   static_cast<std::size_t>(x)];
      screen.SetInk(x, y, pixel_light != ink_is_dark);
    }
  }
  return screen;
}

AttributedScreen ConvertToMonoScreen(const Picture& picture,
                                     const MonoOptions& options) {
  return MonoScreen(Resized(picture, kScreenWidth, kScreenHeight, options.fit),
                    options.dither, options.attribute);
}

}  // namespace morvane::spectrum
