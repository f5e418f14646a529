#pragma once

#include "selector/dir_list.hpp"

namespace morvane::selector {

// The selector's marks. Only file entries are ever marked, and marked_count
// follows every change.

// Flips the mark of the entry under the bar when it is a file; a directory
// entry, or no entry at all, changes nothing.
void ToggleMark(SelectorState& state);

// Clears every mark; marked_count becomes 0.
void ClearMarks(SelectorState& state);

// Marks every file entry.
void MarkAllFiles(SelectorState& state);

// Flips the mark of every file entry.
void InvertMarks(SelectorState& state);

}  // namespace morvane::selector
