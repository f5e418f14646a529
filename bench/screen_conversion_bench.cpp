// ConvertScreen against a plain copy of the same 6144 bytes, in one run, so
// the ratio between the two is measured on the same machine and load.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "spectrum/screen_conversion.hpp"

namespace {

using morvane::spectrum::ScreenImage;
using morvane::spectrum::SourceImage;

// The generator is seeded with a constant, so both benchmarks, and every run, work on the same
// bytes.
SourceImage RandomSource() {
  std::mt19937 random(42);
  SourceImage source;
  for (auto& byte : source) byte = static_cast<std::uint8_t>(random());
  return source;
}

void BM_ConvertScreen(benchmark::State& state) {
  const SourceImage source = RandomSource();
  ScreenImage screen;
  for (auto _ : state) {
    // Letting the pointer escape makes the compiler assume that ClobberMemory below may change the
    // source, so the conversion cannot be moved out of the loop.
    benchmark::DoNotOptimize(source.data());
    morvane::spectrum::ConvertScreen(source, screen);
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  // Counts the bytes written, not those read, so the rate compares directly with BM_Memcpy6144's.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(screen.size()));
}
BENCHMARK(BM_ConvertScreen);

void BM_Memcpy6144(benchmark::State& state) {
  const SourceImage source = RandomSource();
  ScreenImage screen;
  for (auto _ : state) {
    benchmark::DoNotOptimize(source.data());
    // Reads source bytes 62 to 6205 (62 + 6144 - 1), so the source must hold at least 6206 bytes.
    std::memcpy(screen.data(), source.data() + 62, screen.size());
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(screen.size()));
}
BENCHMARK(BM_Memcpy6144);

}  // namespace

BENCHMARK_MAIN();
