#pragma once

#include <cstdint>
#include <string>

#include "support/scripted_keys.hpp"
#include "text/console.hpp"

namespace morvane::testing {

// A console on a virtual screen with a scripted keyboard and no terminal.
struct TestConsole {
  explicit TestConsole(std::uint16_t screen_mode = text::kScreenMode25Rows)
      : console(screen_mode, keys, nullptr, io) {}

  // Row `row` (1-based) of the screen as text.
  std::string Row(int row) const { return console.Screen().RowText(row); }
  // Columns [first, last] of a row as text.
  std::string Text(int row, int first, int last) const;
  // The attribute of one cell.
  text::TextAttribute Attr(int column, int row) const {
    return console.Screen().At(column, row).attribute;
  }
  // A row's attributes as two hex digits per cell, "1B1B1B...", for compact
  // comparisons in failure messages; columns [first, last].
  std::string AttrMap(int row, int first = 1, int last = 80) const;

  text::IoStatus io;
  ScriptedKeys keys;
  text::Console console;
};

}  // namespace morvane::testing
