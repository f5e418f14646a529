#include "selector/dir_listing.hpp"

#include <utility>

#include "platform/dir_search.hpp"

namespace morvane::selector {

void ScanDirectory(SelectorState& state, std::string_view mask) {
  if (state.list.IsBuilt()) return;
  // One read of the directory gives every name and kind; sizes and times
  // wait until a row shows them, so a large directory costs no examination
  // of the entries nobody looks at. The list puts the directories first.
  platform::ListedDirectory directory =
      platform::ListedDirectory::OpenCurrent();
  platform::ListedEntries entries = directory.ReadEntries(mask);
  state.list = DirList(std::move(entries), std::move(directory));
}

void FreeDirList(SelectorState& state) {
  if (!state.list.IsBuilt()) return;
  // A new list gives the memory back, not only the entries.
  state.list = DirList();
}

}  // namespace morvane::selector
