#pragma once

#include <cstdint>

namespace morvane::text {

// The Unicode character that the PC code page 437 shows for a byte: the
// smileys, card suits and arrows for 1-31, the house for 127, the accented
// letters, box drawing and symbols for 128-255. Byte 0, a blank on the PC,
// is shown as U+2400 (the symbol for null) so that it stays visible.
char32_t Cp437ToUnicode(std::uint8_t byte);

// A character as it may be stored in a cell: control characters (C0, DEL
// and C1) become the code page 437 glyphs of their code, so nothing stored
// can act on a terminal; every other character is returned unchanged.
char32_t ControlGlyph(char32_t character);

}  // namespace morvane::text
