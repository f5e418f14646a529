#pragma once

#include <cstddef>

namespace morvane::selector {

// Where the highlight bar stands and which entry heads the page, both 1-based.
struct ListView {
  std::size_t cursor_index = 1;
  std::size_t top_index = 1;

  bool operator==(const ListView&) const = default;
};

// A move's result: the new view, and whether the list must be drawn again.
// Up on the first entry and Down on the last draw nothing; Home, End, PgUp
// and PgDn always redraw, even when the view stays as it was.
struct MoveOutcome {
  ListView view;
  bool redraw = false;
};

// Brings a view within the rules the selector keeps for a list of `count`
// entries shown on `list_rows` rows:
//   1 <= top <= cursor <= top + list_rows - 1, cursor <= count;
//   top is 1 when the list fits on one page, otherwise the page is full
//   (top + list_rows - 1 <= count).
// An empty list has cursor and top at 1. Every move ends here, so the rules
// are kept in this one place.
ListView KeepInView(std::size_t count, std::size_t list_rows, ListView view);

// The selector's moves, with `count` entries and `list_rows` list rows.
MoveOutcome MoveUp(std::size_t count, std::size_t list_rows, ListView view);
MoveOutcome MoveDown(std::size_t count, std::size_t list_rows, ListView view);
MoveOutcome MoveFirst(std::size_t count, std::size_t list_rows, ListView view);
MoveOutcome MoveLast(std::size_t count, std::size_t list_rows, ListView view);
// A page step is list_rows - 1 entries, so the old cursor entry stays on the
// screen: at the page's last row after PgUp, at its first row after PgDn.
MoveOutcome MovePageUp(std::size_t count, std::size_t list_rows, ListView view);
MoveOutcome MovePageDown(std::size_t count, std::size_t list_rows,
                         ListView view);

}  // namespace morvane::selector
