#pragma once

#include <array>
#include <cstdint>

#include "spectrum/attribute.hpp"
#include "spectrum/picture_types.hpp"

// The Spectrum's colours as the conversions measure them: in linear light
// and in OKLab.
namespace morvane::spectrum {

// The Spectrum's colours by palette index (SpectrumPalette): bits 0 to 2 the
// colour number of an attribute (bit 0 blue, bit 1 red, bit 2 green), bit 3
// BRIGHT. Indices 0 and 8 are both black: 15 colours in all.
inline constexpr int kPaletteSize = static_cast<int>(kSpectrumColours);
constexpr Rgb PaletteSrgb(int index) {
  return SpectrumPalette()[static_cast<std::size_t>(index)];
}
const std::array<Linear, kPaletteSize>& PaletteLinear();
const std::array<Oklab, kPaletteSize>& PaletteOklab();

}  // namespace morvane::spectrum
