#pragma once

#include <cstdint>

#include "spectrum/attributed_screen.hpp"
#include "spectrum/colour_options.hpp"
#include "spectrum/picture_types.hpp"
#include "spectrum/screen_geometry.hpp"
#include "spectrum/screen_kind.hpp"

namespace morvane::spectrum {

struct MonoOptions {
  Dither dither = Dither::kFloydSteinberg;
  FitMode fit = FitMode::kPad;
  // Every cell's attribute: its ink and paper are the two colours.
  std::uint8_t attribute = kPlainAttribute;
  ScreenKind kind = kCells8x8;
};

// A 256 x 192 picture in linear light as a screen of the attribute's two
// colours, every cell of the kind given that attribute. Each pixel's
// luminance in linear light (0 black, 1 white) is its share of the lighter
// colour, so that the picture's black is the darker colour, ink or paper,
// and its white the lighter. Without a dither each pixel takes the colour
// nearer in lightness (the cube root of luminance, so below 1/8 dark); the
// dithers spread the error over the whole screen in linear light. Throws
// std::invalid_argument for a picture of another size.
AttributedScreen MonoScreen(const LinearImage& picture, Dither dither,
                            std::uint8_t attribute,
                            const ScreenKind& kind = kCells8x8);

// Any picture fitted into 256 x 192 and made into a monochrome screen. A
// black-and-white 256 x 192 picture gives the screen Morvane has always
// made of it: black pixels set, with any dither.
AttributedScreen ConvertToMonoScreen(const Picture& picture,
                                     const MonoOptions& options);

}  // namespace morvane::spectrum
