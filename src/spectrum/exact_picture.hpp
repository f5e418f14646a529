#pragma once

#include <optional>
#include <string>
#include <vector>

#include "spectrum/attributed_screen.hpp"
#include "spectrum/colour_options.hpp"
#include "spectrum/picture_types.hpp"
#include "spectrum/screen_kind.hpp"

namespace morvane::spectrum {

// A picture that a Spectrum could show as it is: 256 x 192, every pixel one
// of its colours, and each cell (8 x 8, or as the screen's kind has them)
// at most two colours of one brightness (black goes with either).
//
// A pixel is a Spectrum colour when each channel is near 0, near a normal
// level or near 0xFF, and the channels that are not 0 are at one level. The
// normal level may lie anywhere from 0xB0 to 0xE8, which takes the 0xC0,
// 0xCD and 0xD7 palettes in circulation.
//
// With BrightMode::kOff a BRIGHT colour breaks the rules, with kOn a normal
// one (black is both).

// The screen that shows such a picture exactly, or nothing when the picture
// breaks the rules. Stops at the first cell that breaks them.
std::optional<AttributedScreen> ExactScreen(const Picture& picture,
                                            BrightMode bright,
                                            const ScreenKind& kind = kCells8x8);

// Every cell that breaks the rules, in reading order, as
// "cell 12,5 (x 96-103, y 40-47): 3 colours". Empty for a picture of another
// size (which breaks them as a whole) and for a picture that obeys them.
std::vector<std::string> ExactFaults(const Picture& picture, BrightMode bright,
                                     const ScreenKind& kind = kCells8x8);

// Whether the picture has the screen's size, the first of the rules.
bool HasScreenSize(const Picture& picture);

}  // namespace morvane::spectrum
