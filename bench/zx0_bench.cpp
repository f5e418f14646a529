// ZX0 compression: the stream's size against the reference compressor's for
// every sample of tests/fixtures/zx0, and the time to compress detailed
// screens: ImageMagick's own pictures "wizard:" and "rose:" made monochrome
// at 256 x 192 (when ImageMagick is installed), and a dithered picture drawn
// here, with plain and with coloured attributes. The sizes are counters:
// bytes (ours), sample (the reference's, the shortest it found) and over
// (ours less the sample's). A set of 100 varied screens gives the time a
// screen and the sizes against the shortest stream.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "spectrum/screen_geometry.hpp"
#include "spectrum/zx0.hpp"
#include "spectrum/zx0_exact.hpp"
#include "spectrum/zx0_parse.hpp"
#include "spectrum/zx0_varied_screens.hpp"

namespace {

using morvane::spectrum::CompressZx0;
using morvane::spectrum::DecompressZx0;
using morvane::spectrum::Zx0Version;
using Bytes = std::vector<std::uint8_t>;
namespace geometry = morvane::spectrum;

Bytes ReadFixture(const std::string& name) {
  std::ifstream file(MORVANE_SOURCE_DIR "/tests/fixtures/zx0/" + name,
                     std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

// Where pixel line y starts in the display file.
std::size_t LineAddress(int y) {
  return static_cast<std::size_t>(((y & 0xC0) << 5) | ((y & 0x07) << 8) |
                                  ((y & 0x38) << 2));
}

// Pixels, one bit each, ink set, the top line first, as a screen with the
// plain attribute or with cells of several colours.
Bytes AsScreen(const std::vector<bool>& ink, bool colour) {
  constexpr int kWidth = geometry::kScreenWidth;
  Bytes screen(geometry::kFullScreenSize, 0);
  for (int y = 0; y < geometry::kScreenHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (ink[static_cast<std::size_t>(y) * kWidth +
              static_cast<std::size_t>(x)]) {
        screen[LineAddress(y) + x / 8] |=
            static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  for (int row = 0; row < geometry::kCellRows; ++row) {
    for (int column = 0; column < geometry::kCellColumns; ++column) {
      std::uint8_t attribute = geometry::kPlainAttribute;
      if (colour) {
        const int ink_colour = (row / 3 + column / 5) % 8;
        const int paper = 7 - (row / 4) % 4;
        attribute = static_cast<std::uint8_t>(paper << 3 | ink_colour |
                                              (column > 20 ? 0x40 : 0));
      }
      screen[geometry::kDisplayFileSize + row * geometry::kCellColumns +
             column] = attribute;
    }
  }
  return screen;
}

// One of ImageMagick's built-in pictures as a monochrome screen, or nothing
// when ImageMagick is not there.
Bytes PictureScreen(const std::string& picture, bool colour) {
  // By ImageMagick's own names: a `convert` on PATH may be another program.
  const std::string command =
      "for m in convert-im6.q16 magick; do command -v $m >/dev/null && break; "
      "done && $m " +
      picture + " -resize 256x192! -monochrome pbm:- 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  Bytes pbm;
  int c;
  while ((c = std::fgetc(pipe)) != EOF)
    pbm.push_back(static_cast<std::uint8_t>(c));
  pclose(pipe);
  // "P4", then width and height, each after white space, then one byte of
  // white space and the rows, eight pixels a byte.
  const std::string header = "P4\n256 192\n";
  if (pbm.size() != header.size() + geometry::kDisplayFileSize ||
      !std::equal(header.begin(), header.end(), pbm.begin())) {
    return {};
  }
  std::vector<bool> ink(geometry::kScreenWidth * geometry::kScreenHeight);
  for (std::size_t i = 0; i < ink.size(); ++i) {
    ink[i] = (pbm[header.size() + i / 8] >> (7 - i % 8) & 1) != 0;
  }
  return AsScreen(ink, colour);
}

// A grey picture of smooth shading, rings and fine stripes, dithered to one
// bit a pixel by error diffusion, laid out as a screen. With `colour`, each
// cell's ink and paper follow the shading too.
Bytes DetailedScreen(bool colour) {
  constexpr int kWidth = geometry::kScreenWidth,
                kHeight = geometry::kScreenHeight;
  std::vector<double> grey(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x - 150.0, dy = y - 80.0;
      const double ring = std::sin(std::sqrt(dx * dx + dy * dy) / 6.0);
      const double shade = 0.5 + 0.3 * std::sin(x / 37.0) * std::cos(y / 23.0);
      const double stripes = x < 64 ? 0.2 * std::sin((x + 2 * y) / 2.5) : 0.0;
      grey[y * kWidth + x] = shade + 0.2 * ring + stripes;
    }
  }
  std::vector<bool> ink(grey.size());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double old = grey[y * kWidth + x];
      ink[y * kWidth + x] = old < 0.5;
      const double error = old - (old < 0.5 ? 0.0 : 1.0);
      if (x + 1 < kWidth) grey[y * kWidth + x + 1] += error * 7 / 16;
      if (y + 1 < kHeight) {
        if (x > 0) grey[(y + 1) * kWidth + x - 1] += error * 3 / 16;
        grey[(y + 1) * kWidth + x] += error * 5 / 16;
        if (x + 1 < kWidth) grey[(y + 1) * kWidth + x + 1] += error * 1 / 16;
      }
    }
  }
  return AsScreen(ink, colour);
}

void Compress(benchmark::State& state, const Bytes& input, std::size_t sample,
              Zx0Version version) {
  Bytes stream;
  for (auto _ : state) {
    stream = CompressZx0(input, version);
    benchmark::DoNotOptimize(stream.data());
  }
  if (!DecompressZx0(stream, input.size(), version).ok()) {
    state.SkipWithError("the stream does not decompress");
  }
  state.counters["bytes"] = static_cast<double>(stream.size());
  if (sample > 0) {
    state.counters["sample"] = static_cast<double>(sample);
    state.counters["over"] =
        static_cast<double>(stream.size()) - static_cast<double>(sample);
  }
}

void BM_CompressSample(benchmark::State& state, const char* name,
                       Zx0Version version) {
  const Bytes input = ReadFixture(name);
  const std::string suffix =
      version == Zx0Version::kV2 ? ".zx0" : ".classic.zx0";
  const std::size_t sample = ReadFixture(name + suffix).size();
  if (input.empty() || sample == 0) {
    state.SkipWithError("the sample is missing");
    return;
  }
  Compress(state, input, sample, version);
}

void BM_CompressDetailedScreen(benchmark::State& state, bool colour,
                               Zx0Version version) {
  Compress(state, DetailedScreen(colour), 0, version);
}

void BM_CompressPicture(benchmark::State& state, const char* picture,
                        bool colour) {
  const Bytes screen = PictureScreen(picture, colour);
  if (screen.empty()) {
    state.SkipWithError("ImageMagick is not installed");
    return;
  }
  Compress(state, screen, 0, Zx0Version::kV2);
}

void BM_DecompressDetailedScreen(benchmark::State& state) {
  const Bytes stream = CompressZx0(DetailedScreen(true), Zx0Version::kV2);
  for (auto _ : state) {
    auto decoded =
        DecompressZx0(stream, geometry::kFullScreenSize, Zx0Version::kV2);
    benchmark::DoNotOptimize(decoded.bytes.data());
  }
}

// 100 varied screens (tests/spectrum/zx0_varied_screens.hpp): the time to
// compress each, and the sizes against the shortest stream (ExactParse,
// which keeps every run): screens over it (should be 0), bytes in all, and
// the same for the quicker search that --zx0 used before (ShortestParse).
void BM_CompressVariedScreens(benchmark::State& state, Zx0Version version) {
  namespace zx0 = morvane::spectrum::zx0;
  namespace screens = morvane::spectrum::zx0_screens;
  static const std::vector<screens::VariedScreen> kScreens =
      screens::VariedScreens(100, 2027);
  std::size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (const auto& screen : kScreens) {
      total += CompressZx0(screen.bytes, version).size();
    }
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(kScreens.size()));
  std::size_t shortest = 0, over = 0, before = 0, before_over = 0;
  for (const auto& screen : kScreens) {
    const std::size_t best =
        screens::StreamLength(zx0::ExactParse(screen.bytes));
    const std::size_t ours = CompressZx0(screen.bytes, version).size();
    const std::size_t old =
        screens::StreamLength(zx0::ShortestParse(screen.bytes));
    if (DecompressZx0(CompressZx0(screen.bytes, version), screen.bytes.size(),
                      version)
            .bytes != screen.bytes) {
      state.SkipWithError("a stream does not decompress");
    }
    shortest += best;
    over += ours > best ? 1 : 0;
    before += old;
    before_over += old > best ? 1 : 0;
  }
  state.counters["bytes"] = static_cast<double>(total);
  state.counters["shortest"] = static_cast<double>(shortest);
  state.counters["over"] = static_cast<double>(over);
  state.counters["before_bytes"] = static_cast<double>(before);
  state.counters["before_over"] = static_cast<double>(before_over);
}

// The quicker search alone on the same screens, for its time a screen.
void BM_QuickerSearchVariedScreens(benchmark::State& state) {
  namespace screens = morvane::spectrum::zx0_screens;
  static const std::vector<screens::VariedScreen> kScreens =
      screens::VariedScreens(100, 2027);
  for (auto _ : state) {
    for (const auto& screen : kScreens) {
      benchmark::DoNotOptimize(
          morvane::spectrum::zx0::ShortestParse(screen.bytes).data());
    }
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(kScreens.size()));
}

#define MORVANE_SAMPLE(id, file)                                       \
  BENCHMARK_CAPTURE(BM_CompressSample, id##_v2, file, Zx0Version::kV2) \
      ->Unit(benchmark::kMillisecond);                                 \
  BENCHMARK_CAPTURE(BM_CompressSample, id##_classic, file,             \
                    Zx0Version::kClassic)                              \
      ->Unit(benchmark::kMillisecond)

MORVANE_SAMPLE(blank, "blank.scr");
MORVANE_SAMPLE(checker, "checker.scr");
MORVANE_SAMPLE(disc, "disc.scr");
MORVANE_SAMPLE(noise, "noise.scr");
MORVANE_SAMPLE(one, "one.bin");
MORVANE_SAMPLE(runs, "runs.bin");
MORVANE_SAMPLE(text6144, "text6144.scr");
MORVANE_SAMPLE(two, "two.bin");

BENCHMARK_CAPTURE(BM_CompressPicture, wizard_mono, "wizard:", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompressPicture, wizard_colour, "wizard:", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompressPicture, rose_mono, "rose:", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompressPicture, logo_mono, "logo:", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompressDetailedScreen, mono_v2, false, Zx0Version::kV2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompressDetailedScreen, colour_v2, true, Zx0Version::kV2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompressDetailedScreen, colour_classic, true,
                  Zx0Version::kClassic)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompressVariedScreens, v2, Zx0Version::kV2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompressVariedScreens, classic, Zx0Version::kClassic)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickerSearchVariedScreens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressDetailedScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
