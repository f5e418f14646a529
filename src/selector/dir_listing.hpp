#pragma once

#include <string_view>

#include "selector/dir_list.hpp"

namespace morvane::selector {

// Builds the list of the current directory when none is built: first every
// sub-directory (whatever the mask), then every file that matches `mask`,
// each group in the order of the directory search. Does nothing at all while
// a list is built, so a rescan takes FreeDirList first.
void ScanDirectory(SelectorState& state, std::string_view mask);

// Releases a built list; the marked count goes back to 0. Does nothing when
// no list is built.
void FreeDirList(SelectorState& state);

}  // namespace morvane::selector
