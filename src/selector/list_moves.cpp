/*
 * Every move but MoveFirst mends the view it is given with KeepInView, and every move that shifts
 * the bar or page mends its result again through Redrawn. A view left over from a longer list or a
 * taller page is therefore put right before any arithmetic uses it. Nothing is stored here: the
 * caller keeps the view that comes back.
 */
#include "selector/list_moves.hpp"

#include <algorithm>

namespace morvane::selector {

ListView KeepInView(std::size_t count, std::size_t list_rows, ListView view) {
  const std::size_t rows = std::max<std::size_t>(list_rows, 1);
  if (count == 0) return ListView{};
  view.cursor_index = std::clamp<std::size_t>(view.cursor_index, 1, count);
  if (count <= rows) {
    view.top_index = 1;
    return view;
  }
  // The top must keep the cursor on the page and the page full.
  const std::size_t lowest_top =
      view.cursor_index >= rows ? view.cursor_index - rows + 1 : 1;
  // The two bounds cannot cross, because the cursor is at most count here. With 10 entries, 4 rows
  // and the cursor at 6, the top may be 3 to 6, so a top of 1 becomes 3.
  const std::size_t highest_top = std::min(view.cursor_index, count - rows + 1);
  view.top_index = std::clamp(view.top_index, lowest_top, highest_top);
  return view;
}

namespace {

MoveOutcome Redrawn(std::size_t count, std::size_t list_rows, ListView view) {
  return {KeepInView(count, list_rows, view), true};
}

}  // namespace

MoveOutcome MoveUp(std::size_t count, std::size_t list_rows, ListView view) {
  view = KeepInView(count, list_rows, view);
  if (view.cursor_index <= 1) return {view, false};
  --view.cursor_index;
  if (view.top_index > view.cursor_index) --view.top_index;
  return Redrawn(count, list_rows, view);
}

MoveOutcome MoveDown(std::size_t count, std::size_t list_rows, ListView view) {
  view = KeepInView(count, list_rows, view);
  if (view.cursor_index >= count) return {view, false};
  ++view.cursor_index;
  if (view.cursor_index - view.top_index + 1 > list_rows) ++view.top_index;
  return Redrawn(count, list_rows, view);
}

MoveOutcome MoveFirst(std::size_t count, std::size_t list_rows,
                      ListView /*view*/) {
  return Redrawn(count, list_rows, ListView{1, 1});
}

MoveOutcome MoveLast(std::size_t count, std::size_t list_rows, ListView view) {
  view = KeepInView(count, list_rows, view);
  if (count > list_rows) view.top_index = count - list_rows + 1;
  // In an empty list this is 0 for a moment; Redrawn brings it back to 1.
  view.cursor_index = count;
  return Redrawn(count, list_rows, view);
}

MoveOutcome MovePageUp(std::size_t count, std::size_t list_rows,
                       ListView view) {
  view = KeepInView(count, list_rows, view);
  // Below list_rows the subtraction would pass the first entry: with 10 rows, cursor 10 steps to
  // 1, cursor 9 goes by MoveFirst.
  if (list_rows == 0 || view.cursor_index < list_rows) {
    return MoveFirst(count, list_rows, view);
  }
  view.cursor_index = view.cursor_index - list_rows + 1;
  view.top_index = view.cursor_index;
  return Redrawn(count, list_rows, view);
}

MoveOutcome MovePageDown(std::size_t count, std::size_t list_rows,
                         ListView view) {
  view = KeepInView(count, list_rows, view);
  if (list_rows == 0 || count <= view.cursor_index + list_rows - 1) {
    return MoveLast(count, list_rows, view);
  }
  // The top takes the old cursor, so it must be set first. With 30 entries, 10 rows and the cursor
  // at 5, the page becomes 5 to 14.
  view.top_index = view.cursor_index;
  view.cursor_index = view.cursor_index + list_rows - 1;
  return Redrawn(count, list_rows, view);
}

}  // namespace morvane::selector
