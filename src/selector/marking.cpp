/*
 * Keeps each entry's mark and state.marked_count in step: FlipMark moves the count by one with
 * each change, while ClearMarks and MarkAllFiles set it afresh.
 */
#include "selector/marking.hpp"

namespace morvane::selector {

namespace {

void FlipMark(SelectorState& state, DirEntry& entry) {
  entry.marked = !entry.marked;
  if (entry.marked) {
    ++state.marked_count;
  } else {
    --state.marked_count;
  }
}

}  // namespace

void ToggleMark(SelectorState& state) {
  const std::size_t position = state.cursor_index;
  // Positions are 1-based, so 0 is as much outside the list as EntryCount() + 1.
  if (position < 1 || position > state.list.EntryCount()) return;
  DirEntry& entry = state.list.At(position);
  if (!entry.IsDirectory()) FlipMark(state, entry);
}

void ClearMarks(SelectorState& state) {
  for (DirEntry& entry : state.list.entries) entry.marked = false;
  state.marked_count = 0;
}

void MarkAllFiles(SelectorState& state) {
  // Starting from zero keeps files that were already marked from being counted twice.
  state.marked_count = 0;
  for (DirEntry& entry : state.list.entries) {
    if (entry.IsDirectory()) continue;
    entry.marked = true;
    ++state.marked_count;
  }
}

void InvertMarks(SelectorState& state) {
  for (DirEntry& entry : state.list.entries) {
    if (!entry.IsDirectory()) FlipMark(state, entry);
  }
}

}  // namespace morvane::selector
