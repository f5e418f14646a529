/*
 * Builds the palette's linear-light and OKLab tables on first use, once each even with several
 * threads calling, and returns references that stay valid until static objects are destroyed at
 * exit.
 */
#include "spectrum/palette_colours.hpp"

namespace morvane::spectrum {

const std::array<Linear, kPaletteSize>& PaletteLinear() {
  static const std::array<Linear, kPaletteSize> palette = [] {
    std::array<Linear, kPaletteSize> colours{};
    for (int index = 0; index < kPaletteSize; ++index) {
      colours[static_cast<std::size_t>(index)] = ToLinear(PaletteSrgb(index));
    }
    return colours;
  }();
  return palette;
}

const std::array<Oklab, kPaletteSize>& PaletteOklab() {
  static const std::array<Oklab, kPaletteSize> palette = [] {
    std::array<Oklab, kPaletteSize> colours{};
    for (int index = 0; index < kPaletteSize; ++index) {
      // Going through the function ensures the linear table is built first.
      colours[static_cast<std::size_t>(index)] =
          ToOklab(PaletteLinear()[static_cast<std::size_t>(index)]);
    }
    return colours;
  }();
  return palette;
}

}  // namespace morvane::spectrum
