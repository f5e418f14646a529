#pragma once

#include <cstddef>
#include <string>

#include "selector/dir_list.hpp"

namespace morvane::selector {

// A chosen file is handed out as its entry's name, byte for byte: a file of
// the current directory, the one listed. The conversion makes its paths from
// it; an empty name hands out nothing.
//
// The selector's hand-out when the user chooses with Enter or Space on a file
// entry. Without marks the entry under the bar is the one chosen file; with
// marks it is the first marked entry from the head. Either way
// handed_out_count becomes 1, and the queue holds the handed out entry only
// while more marked files follow it. Returns the number of chosen files (0
// when the bar stands on no entry, and nothing is handed out).
std::size_t HandOutFirstChosenFile(SelectorState& state,
                                   std::string& chosen_name);

// The number of chosen files of the current choice: the marked files, or the
// one under the bar when none was marked; 0 when no choice was made.
std::size_t ChosenCount(const SelectorState& state);

// Hands out the next chosen file after the one last handed out and returns
// true, or gives an empty name and returns false when none is left.
// Walking the list from the last position on means that handing out all
// chosen files passes the list once.
bool NextMarkedFile(SelectorState& state, std::string& chosen_name);

}  // namespace morvane::selector
