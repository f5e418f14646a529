// The preview's own work when the bar comes to rest on a picture: the source
// judged and converted, and the picture drawn in braille on the side screen
// at each scale. What the terminal then sends is measured through the pty
// (preview_pty_bench).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "preview/preview_pane.hpp"
#include "preview/source_preview.hpp"
#include "text/text_screen.hpp"

namespace {

// A 6206-byte source without "BM", taken as stored: pixel rows of a
// pattern that sets dots in every cell differently.
std::vector<std::uint8_t> RawSource() {
  std::vector<std::uint8_t> bytes(6206);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 5) * 7);
  }
  return bytes;
}

void BM_PreviewOfSource(benchmark::State& state) {
  const std::vector<std::uint8_t> source = RawSource();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        morvane::preview::PreviewOfSource(source.size(), source));
  }
}
BENCHMARK(BM_PreviewOfSource)->Unit(benchmark::kMicrosecond);

// Drawing at full size (128 x 49), halved (64 x 25) and quartered (32 x 13).
void BM_DrawPreview(benchmark::State& state) {
  const std::vector<std::uint8_t> source = RawSource();
  const morvane::preview::PreviewContent content =
      morvane::preview::PreviewOfSource(source.size(), source);
  morvane::text::TextScreen screen(static_cast<int>(state.range(0)),
                                   static_cast<int>(state.range(1)));
  for (auto _ : state) {
    morvane::preview::DrawPreview(screen, content,
                                  morvane::text::PreviewGlyphs::kBraille);
    benchmark::DoNotOptimize(screen.At(1, 1));
  }
}
BENCHMARK(BM_DrawPreview)
    ->Args({128, 49})
    ->Args({64, 25})
    ->Args({32, 13})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
