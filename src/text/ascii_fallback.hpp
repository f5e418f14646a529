#pragma once

#include <string_view>

namespace morvane::text {

// For terminals whose locale is not UTF-8: the VT100 line-drawing letter
// ('q' horizontal, 'x' vertical, 'l' 'k' 'm' 'j' the corners from top left
// clockwise... 't' 'u' 'w' 'v' the tees, 'n' the cross, 'a' 'h' '0' the
// shades and block) that stands for a box-drawing character, single,
// heavy or double lines alike; '\0' for any other character. The terminal
// backend turns the letter into its line-drawing character.
char LineDrawingSymbol(char32_t character);

// Plain ASCII for a character on such a terminal, always as many
// characters as the character takes cells: printable ASCII as itself,
// Latin letters without their accents, arrows and pointers as '>' '<' '^'
// 'v', a box-drawing character as '+', '-' or '|', a combining mark as
// nothing, anything else as '?' ("??" for a wide character).
std::string_view AsciiFallback(char32_t character);

}  // namespace morvane::text
