// The colour conversion is one compilation unit on purpose: its parts, in
// the colour_screen_*.hpp headers that only this file includes, are built
// into Convert below by [[gnu::flatten]], and Convert is built twice
// (MORVANE_VECTOR_CLONES), for the x86-64 baseline and for AVX2, so that
// each clone holds the whole conversion in the one instruction set. Parts
// in other files would be called, not built in, and run in the baseline's
// instructions only.
#include "spectrum/colour_screen.hpp"

#include <span>
#include <stdexcept>
#include <utility>

#include "spectrum/colour_cells.hpp"
#include "spectrum/colour_screen_common.hpp"
#include "spectrum/colour_screen_dithered.hpp"
#include "spectrum/exact_picture.hpp"
#include "spectrum/picture_types.hpp"
#include "spectrum/screen_geometry.hpp"

namespace morvane::spectrum {
namespace {

template <int kHeight>
AttributedScreen UnditheredScreen(const LinearImage& picture, BrightMode mode,
                                  const ScreenKind& kind) {
  AttributedScreen screen(kind);
  for (int row = 0; row < kind.CellRows(); ++row) {
    for (int column = 0; column < kCellColumns; ++column) {
      const FlatChoice choice = BestFlatColouring(
          CellLabOf(ReadCell(picture, column, row, kHeight)), mode);
      colour_engine::StoreCell<kHeight>(
          screen, column, row, choice.colouring,
          std::span(choice.second).template first<kHeight>());
    }
  }
  return screen;
}

// The conversion for cells of kHeight lines, with all it calls in this file
// built into it, so that the clones hold it whole.
template <int kHeight>
MORVANE_VECTOR_CLONES [[gnu::flatten]] AttributedScreen Convert(
    LinearImage picture, Dither dither, BrightMode bright,
    const ScreenKind& kind) {
  if (dither == Dither::kNone) {
    return UnditheredScreen<kHeight>(picture, bright, kind);
  }
  return colour_engine::DitheredScreen<kHeight>(std::move(picture), dither,
                                                bright, kind)
      .Convert();
}

}  // namespace

AttributedScreen ColourScreen(LinearImage picture, Dither dither,
                              BrightMode bright, const ScreenKind& kind) {
  if (picture.width() != kScreenWidth || picture.height() != kScreenHeight) {
    throw std::invalid_argument("a colour screen is made of 256 x 192 pixels");
  }
  switch (kind.cell_height) {
    case 8:
      return Convert<8>(std::move(picture), dither, bright, kind);
    case 4:
      return Convert<4>(std::move(picture), dither, bright, kind);
    case 2:
      return Convert<2>(std::move(picture), dither, bright, kind);
    case 1:
      return Convert<1>(std::move(picture), dither, bright, kind);
    default:
      throw std::invalid_argument("cells are 8, 4, 2 or 1 pixel lines high");
  }
}

AttributedScreen ConvertToColourScreen(const Picture& picture,
                                       const ColourOptions& options) {
  if (std::optional<AttributedScreen> exact =
          ExactScreen(picture, options.bright, options.kind)) {
    return *exact;
  }
  return ColourScreen(
      Resized(picture, kScreenWidth, kScreenHeight, options.fit),
      options.dither, options.bright, options.kind);
}

}  // namespace morvane::spectrum
