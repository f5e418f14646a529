#pragma once

#include <array>
#include <cstdint>

#include "text/text_screen.hpp"

// The colours a cell of a picture can show beside the PC's: sixteen, by
// number, in the components their owner gives, and how a terminal is told
// them in each of its colour forms.
namespace morvane::text {

// The picture colour numbers: bit 0 blue, bit 1 red, bit 2 green, and 8 for
// the bright half, which keeps black black.
inline constexpr int kPictureColourCount = 16;

constexpr PictureColours PictureColoursOf(int foreground, int background,
                                          bool bright) {
  return static_cast<PictureColours>(0x80 | (bright ? 0x40 : 0) |
                                     (background & 7) << 3 | (foreground & 7));
}

// A cell's foreground and background as picture colour numbers (0 to 15);
// `colours` is not kNoPictureColours.
constexpr int PictureForeground(PictureColours colours) {
  return (colours & 7) | ((colours & 0x40) != 0 ? 8 : 0);
}
constexpr int PictureBackground(PictureColours colours) {
  return (colours >> 3 & 7) | ((colours & 0x40) != 0 ? 8 : 0);
}

// One colour in 8-bit sRGB components.
struct Rgb24 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend constexpr bool operator==(const Rgb24&, const Rgb24&) = default;
};

// The components of the sixteen picture colours, by number, as the owner
// of the pictures shown gives them to the terminal.
using PicturePalette = std::array<Rgb24, kPictureColourCount>;

// The nearest colour of the 256-colour palette's fixed part (the 6 x 6 x 6
// cube from 16 and the grey ramp from 232, whose components every terminal
// shares; 0 to 15 are each terminal's own).
int NearestIn256(Rgb24 colour);

// The ANSI colour (0 to 15, red in bit 0 and blue in bit 2) of a picture
// colour: the bright half for a bright one, black for bright black.
int PictureColourIn16(int colour);

// The same without the bright half, for a terminal of eight colours.
int PictureColourIn8(int colour);

}  // namespace morvane::text
