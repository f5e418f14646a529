/*
 * Reads a stretch of screen cells back as glyphs or as attribute digits, one row at a time with
 * both end columns included.
 */
#include "support/test_console.hpp"

#include <cstdio>

namespace morvane::testing {

std::string TestConsole::Text(int row, int first, int last) const {
  std::string text;
  const auto& screen = console.Screen();
  for (int column = first; column <= last; ++column) {
    const auto& cell = screen.At(column, row);
    // A double-width glyph spans two cells, so its tail cell is skipped.
    if (!cell.wide_tail) text += cell.glyph;
  }
  return text;
}

std::string TestConsole::AttrMap(int row, int first, int last) const {
  std::string map;
  for (int column = first; column <= last; ++column) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", Attr(column, row));
    map += hex;
  }
  return map;
}

}  // namespace morvane::testing
