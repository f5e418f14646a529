#pragma once

#include <string_view>

#include "selector/dir_list.hpp"

namespace morvane::selector {

// Builds the list of the current directory when none is built: first every
// sub-directory (whatever the mask), then every file that matches `mask`,
// each group in the order of the directory search. The directory is read
// once; each entry's size and time are examined when its row is first
// shown. Does nothing at all while a list is built, so a rescan takes
// FreeDirList first.
void ScanDirectory(SelectorState& state, std::string_view mask);

// Releases a built list, and with it its marks. Does nothing when no list is
// built.
void FreeDirList(SelectorState& state);

}  // namespace morvane::selector
