// The colour and monochrome engines alone, without reading or writing a
// file: a 256 x 192 picture to a screen with each dither (a copy of the
// fitted picture included, which the colour conversion works in), and the
// fitting of larger pictures into 256 x 192.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "picture/image.hpp"
#include "picture/resize.hpp"
#include "spectrum/colour_screen.hpp"
#include "spectrum/mono_screen.hpp"

namespace {

using morvane::picture::FitMode;
using morvane::picture::Picture;
using morvane::picture::Rgb;
using morvane::spectrum::BrightMode;
using morvane::spectrum::Dither;

// A photograph's kind of picture: smooth colours with edges and grain.
Picture PhotoLike(int width, int height) {
  Picture picture(width, height);
  // The seed is fixed, so two calls with the same size give the same picture and every dither
  // works on the same pixels.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> grain(-12, 12);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Positions are fractions of the size, so rings, ramp and edge scale with the picture, while
      // the grain stays one pixel fine.
      const double u = static_cast<double>(x) / width;
      const double v = static_cast<double>(y) / height;
      const double ring = std::sin(18 * std::hypot(u - 0.4, v - 0.6));
      // Each call draws its own grain, so the three channels differ. The clamp must come before
      // the narrowing: where ring is -1, blue's 0.2 + 0.3 * ring gives -25, and with grain -12 the
      // sum -37 would wrap to 219.
      auto level = [&](double value) {
        const int scaled = static_cast<int>(value * 255) + grain(random);
        return static_cast<std::uint8_t>(std::clamp(scaled, 0, 255));
      };
      // The braces evaluate red, green and blue in that order, which keeps the sequence of grain
      // draws fixed. Blue's jump at u > 0.7 is the hard edge, at x = 180 when the width is 256.
      picture.at(x, y) = Rgb{level(0.5 + 0.4 * ring * u), level(0.3 + 0.5 * v),
                             level(u > 0.7 ? 0.9 : 0.2 + 0.3 * ring)};
    }
  }
  return picture;
}

void BM_ColourScreen(benchmark::State& state) {
  const auto dither = static_cast<Dither>(state.range(0));
  // Fitted before the loop, so the time leaves out making and resizing the picture.
  const morvane::picture::LinearImage fitted =
      morvane::picture::Resized(PhotoLike(256, 192), 256, 192, FitMode::kPad);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        morvane::spectrum::ColourScreen(fitted, dither, BrightMode::kAuto));
  }
}
BENCHMARK(BM_ColourScreen)
    ->ArgName("dither")
    ->Arg(static_cast<int>(Dither::kNone))
    ->Arg(static_cast<int>(Dither::kFloydSteinberg))
    ->Arg(static_cast<int>(Dither::kAtkinson))
    ->Arg(static_cast<int>(Dither::kOrdered))
    ->Unit(benchmark::kMicrosecond);

// Takes the same fitted picture and dithers as BM_ColourScreen, so their rows can be compared
// dither by dither.
void BM_MonoScreen(benchmark::State& state) {
  const auto dither = static_cast<Dither>(state.range(0));
  const morvane::picture::LinearImage fitted =
      morvane::picture::Resized(PhotoLike(256, 192), 256, 192, FitMode::kPad);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        morvane::spectrum::MonoScreen(fitted, dither, 0x38));
  }
}
BENCHMARK(BM_MonoScreen)
    ->ArgName("dither")
    ->Arg(static_cast<int>(Dither::kNone))
    ->Arg(static_cast<int>(Dither::kFloydSteinberg))
    ->Arg(static_cast<int>(Dither::kAtkinson))
    ->Arg(static_cast<int>(Dither::kOrdered))
    ->Unit(benchmark::kMicrosecond);

// The whole path from a 256 x 192 picture, fitting (here a copy in linear
// light) included.
void BM_ConvertToColourScreen(benchmark::State& state) {
  // Each pass starts again from the 8-bit picture, unlike BM_ColourScreen, which is handed a
  // fitted one.
  const Picture picture = PhotoLike(256, 192);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        morvane::spectrum::ConvertToColourScreen(picture, {}));
  }
}
BENCHMARK(BM_ConvertToColourScreen)->Unit(benchmark::kMicrosecond);

void BM_FitToScreen(benchmark::State& state) {
  const Picture picture = PhotoLike(static_cast<int>(state.range(0)),
                                    static_cast<int>(state.range(1)));
  const auto mode = static_cast<FitMode>(state.range(2));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        morvane::picture::Resized(picture, 256, 192, mode));
  }
  // Items are source pixels, 12,000,000 a pass for 4000 x 3000, so the rate compares sizes by what
  // is read.
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
// The order must match range(0) to range(2). 4000 x 3000 has the screen's own 4:3 shape, 1920 x
// 1080 at width 256 is only 144 high, and 128 x 96 has to be enlarged.
BENCHMARK(BM_FitToScreen)
    ->ArgNames({"width", "height", "fit"})
    ->Args({4000, 3000, static_cast<int>(FitMode::kPad)})
    ->Args({4000, 3000, static_cast<int>(FitMode::kCrop)})
    ->Args({1920, 1080, static_cast<int>(FitMode::kPad)})
    ->Args({128, 96, static_cast<int>(FitMode::kPad)})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
