#pragma once

#include "spectrum/attributed_screen.hpp"
#include "spectrum/colour_options.hpp"
#include "spectrum/picture_types.hpp"
#include "spectrum/screen_kind.hpp"

namespace morvane::spectrum {

struct ColourOptions {
  Dither dither = Dither::kFloydSteinberg;
  BrightMode bright = BrightMode::kAuto;
  FitMode fit = FitMode::kPad;
  ScreenKind kind = kCells8x8;
};

// The screen closest to a 256 x 192 picture in linear light, distances
// measured in OKLab.
//
// Without a dither each cell takes the ink, paper and BRIGHT whose nearer
// colour for each pixel gives the least sum of squared distances, found by
// trying every pair: the best screen there is without dithering.
//
// With a dither the cells are chosen with the dither: for each cell the
// colourings that come nearest are each dithered, in linear light with the
// error carried in from the cells before, and the one kept whose screen,
// blurred as the eye blurs it from a normal distance, comes nearest to the
// picture blurred alike.
//
// The cells are those of `kind`, 8, 4, 2 or 1 pixel lines high. The picture
// is taken by value: the dithered conversion works in it. Throws
// std::invalid_argument for a picture of another size or cells of another
// height.
AttributedScreen ColourScreen(LinearImage picture, Dither dither,
                              BrightMode bright,
                              const ScreenKind& kind = kCells8x8);

// Any picture made into a colour screen of the options' kind: a picture
// that obeys its rules (ExactScreen) exactly, whatever the dither, any other
// fitted into 256 x 192 and converted by ColourScreen.
AttributedScreen ConvertToColourScreen(const Picture& picture,
                                       const ColourOptions& options);

}  // namespace morvane::spectrum
