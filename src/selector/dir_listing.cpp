#include "selector/dir_listing.hpp"

#include <string>

#include "platform/dir_search.hpp"
#include "selector/column_format.hpp"

namespace morvane::selector {
namespace {

void AppendEntry(DirList& list, const platform::SearchRecord& record,
                 std::string size_or_type) {
  DirEntry& entry = list.entries.emplace_back();
  entry.name = record.name;
  entry.size_or_type = std::move(size_or_type);
  entry.date = FormatDate(record.time);
  entry.time = FormatTime(record.time);
}

bool IsDirectory(const platform::SearchRecord& record) {
  return (record.attribute & platform::kAttrDirectory) != 0;
}

void ListDirectories(DirList& list, platform::DirectorySearch& search) {
  platform::SearchRecord record;
  for (int error = search.FindFirstEntry("*.*", platform::kAttrAll, record);
       error == 0; error = search.FindNextEntry(record)) {
    // "." is skipped by its name: dropping the first result by position
    // would lose the first real sub-directory of the root, which has no ".".
    if (!IsDirectory(record) || record.name == ".") continue;
    AppendEntry(list, record,
                std::string(record.name == ".." ? kUpDirLabel : kSubDirLabel));
  }
}

void ListFiles(DirList& list, std::string_view mask,
               platform::DirectorySearch& search) {
  platform::SearchRecord record;
  for (int error = search.FindFirstEntry(mask, platform::kAttrAll, record);
       error == 0; error = search.FindNextEntry(record)) {
    // A directory whose name matches the mask was listed in the first pass.
    if (IsDirectory(record)) continue;
    AppendEntry(list, record, FormatSize(record.size));
  }
}

}  // namespace

void ScanDirectory(SelectorState& state, std::string_view mask) {
  DirList& list = state.list;
  if (list.built) return;
  list.entries.clear();
  // One search object for both passes: the second reads the directory again
  // but does not examine again the entries the first one examined.
  platform::DirectorySearch search;
  ListDirectories(list, search);
  ListFiles(list, mask, search);
  // Growth by doubling can leave almost half the array unused; the list lives
  // while the selector shows it, so give the slack back once.
  list.entries.shrink_to_fit();
  list.built = true;
}

void FreeDirList(SelectorState& state) {
  DirList& list = state.list;
  if (!list.built) return;
  // Swap with an empty vector so the memory goes back, not only the entries.
  std::vector<DirEntry>().swap(list.entries);
  list.built = false;
  state.marked_count = 0;
}

}  // namespace morvane::selector
