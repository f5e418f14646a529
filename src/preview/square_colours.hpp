#pragma once

#include <cstdint>

#include "text/picture_colours.hpp"
#include "text/text_screen.hpp"

namespace morvane::preview {

// The byte that colours a square of a picture, laid out as a Spectrum
// attribute: the foreground (the set dots) in bits 0-2, the background in
// bits 3-5, bit 6 for the bright half of both, bit 7 for flashing (the two
// swapped every kFlashPeriod, preview/flash_timing.hpp).
using SquareColours = std::uint8_t;

// The colours a cell shows for a square at a moment of its flashing:
// `swapped` is the second half of the flash, when a flashing square's
// foreground and background change places.
constexpr text::PictureColours PictureColoursOfSquare(SquareColours square,
                                                      bool swapped) {
  const int ink = square & 7;
  const int paper = square >> 3 & 7;
  const bool bright = (square & 0x40) != 0;
  const bool flash = (square & 0x80) != 0;
  return flash && swapped ? text::PictureColoursOf(paper, ink, bright)
                          : text::PictureColoursOf(ink, paper, bright);
}

}  // namespace morvane::preview
