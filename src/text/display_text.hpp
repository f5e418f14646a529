#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::text {

// Turns bytes from outside (a file name) into text that is safe to write to
// the console: valid UTF-8 is kept, each invalid byte becomes U+FFFD, and
// every control character (C0, DEL, C1) becomes its PC glyph, so that nothing
// in it can act on the cursor or reach the terminal as a control.
std::string ShowableText(std::string_view bytes);

// Number of screen cells that showable text takes: wide characters count 2,
// combining marks 0. The same widths the console uses.
int CellWidth(std::string_view showable_utf8);

// Cuts showable text to exactly `cells` cells, padding with spaces; a wide
// character that would not fit whole becomes a space.
std::string FitToCells(std::string_view showable_utf8, int cells);

// A number with its digits in groups of three: "6,912", "1,048,576".
std::string GroupedNumber(std::uint64_t number);

// A count with its noun: "1 byte", "2 bytes".
std::string Plural(std::uint64_t count, std::string_view one,
                   std::string_view many);

}  // namespace morvane::text
