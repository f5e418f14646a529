#include "selector/dir_listing.hpp"

#include <utility>
#include <vector>

#include "platform/dir_search.hpp"

namespace morvane::selector {
namespace {

DirEntry MakeEntry(platform::ListedEntry& listed) {
  if (listed.facts) {
    return DirEntry(std::move(listed.name), listed.directory, *listed.facts);
  }
  return DirEntry(std::move(listed.name), listed.directory);
}

}  // namespace

void ScanDirectory(SelectorState& state, std::string_view mask) {
  if (state.list.IsBuilt()) return;
  // One read of the directory gives every name and kind; sizes and times
  // wait until a row shows them, so a large directory costs no examination
  // of the entries nobody looks at.
  platform::ListedDirectory directory =
      platform::ListedDirectory::OpenCurrent();
  std::vector<platform::ListedEntry> listed = directory.ReadEntries(mask);
  std::vector<DirEntry> entries;
  entries.reserve(listed.size());
  // The directories first, then the files, each group in the search's order.
  for (platform::ListedEntry& entry : listed) {
    if (entry.directory) entries.push_back(MakeEntry(entry));
  }
  for (platform::ListedEntry& entry : listed) {
    if (!entry.directory) entries.push_back(MakeEntry(entry));
  }
  state.list = DirList(std::move(entries), std::move(directory));
}

void FreeDirList(SelectorState& state) {
  if (!state.list.IsBuilt()) return;
  // A new list gives the memory back, not only the entries.
  state.list = DirList();
}

}  // namespace morvane::selector
