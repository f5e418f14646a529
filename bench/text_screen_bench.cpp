// Drawing on the virtual screen: a full 80 x 50 redraw as the selector does
// on each key, with plain, accented and wide names, and scrolling the
// message window line by line.

#include <benchmark/benchmark.h>

#include <string>

#include "text/display_text.hpp"
#include "text/text_screen.hpp"

namespace {

using morvane::text::TextScreen;

// Fits the name once, then times only the drawing. Each iteration clears the window and rewrites
// rows 1 to 49, so one item in the reported rate is a whole redraw, not a row.
void RedrawFullScreen(benchmark::State& state, const std::string& name) {
  TextScreen screen(80, 50);
  const std::string field =
      morvane::text::FitToCells(morvane::text::ShowableText(name), 47);
  for (auto _ : state) {
    screen.SetTextWindow(1, 1, 80, 50);
    screen.ClearWindow();
    for (int row = 1; row <= 49; ++row) {
      screen.MoveCursor(1, row);
      screen.WriteText("\u2551 ");
      screen.WriteText(field);
      // With a 47-cell field the row takes 2 + 47 + 30 = 79 cells, one short of the 80-column
      // window.
      screen.WriteText("     6206  30-12-2026  04:56 \u2551");
    }
    // Uses a drawn cell so that the compiler cannot drop the drawing as unused work.
    benchmark::DoNotOptimize(screen.At(1, 1));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RedrawAsciiNames(benchmark::State& state) {
  RedrawFullScreen(state, "PICTURE_OF_THE_CASTLE.BMP");
}
void BM_RedrawAccentedNames(benchmark::State& state) {
  RedrawFullScreen(state,
                   "p\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD.bmp");
}
void BM_RedrawWideNames(benchmark::State& state) {
  // Five double-width characters and ".bmp" make 5 * 2 + 4 = 14 cells from 9 code points.
  RedrawFullScreen(state, "\u6F22\u5B57\u306E\u7D75\U0001F600.bmp");
}

void BM_ScrollMessageWindow(benchmark::State& state) {
  TextScreen screen(80, 25);
  // Five rows, 21 to 25, set once outside the loop so the text carries on from one iteration to
  // the next and soon scrolls.
  screen.SetTextWindow(1, 21, 80, 25);
  for (auto _ : state) {
    screen.WriteText("Saving : picture.scr\r\n");
  }
  benchmark::DoNotOptimize(screen.At(1, 21));
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RedrawAsciiNames);
BENCHMARK(BM_RedrawAccentedNames);
BENCHMARK(BM_RedrawWideNames);
BENCHMARK(BM_ScrollMessageWindow);

}  // namespace

BENCHMARK_MAIN();
