#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::selector {

// The labels in the size column of directory entries; both are 10 characters
// and begin with the right-pointing triangle that marks a directory.
inline constexpr std::string_view kUpDirLabel = "\u25BA UP DIR \u25C4";
inline constexpr std::string_view kSubDirLabel = "\u25BA SUBDIR \u25C4";
inline constexpr std::string_view kDirectoryMark = "\u25BA";

// One line of the list. The name is kept whole, byte for byte as the
// operating system gave it; only the screen cuts it.
struct DirEntry {
  std::string name;
  std::string size_or_type;  // 10 characters: FormatSize or a label
  std::string date;          // 10 characters: FormatDate
  std::string time;          // 6 characters: FormatTime
  bool marked = false;

  // An entry is a directory exactly when its size column begins with the
  // directory mark.
  bool IsDirectory() const { return size_or_type.starts_with(kDirectoryMark); }
};

// The listing of the current directory: directories first, then the files
// that match the mask, each group in the order of the directory search.
// Positions are 1-based, as the selector counts them.
struct DirList {
  std::vector<DirEntry> entries;
  bool built = false;

  std::size_t EntryCount() const { return entries.size(); }
  DirEntry& At(std::size_t position) { return entries[position - 1]; }
  const DirEntry& At(std::size_t position) const {
    return entries[position - 1];
  }
};

// The selector module's state, one instance for the program, with its
// start-up values. Tests make their own.
struct SelectorState {
  DirList list;
  std::size_t list_rows = 20;
  std::size_t marked_count = 0;
  // The queue: the position of the entry last handed out, or none.
  std::optional<std::size_t> queue_position;
  std::size_t handed_out_count = 0;
  // The bar and the first shown entry, 1-based.
  std::size_t cursor_index = 1;
  std::size_t top_index = 1;
};

}  // namespace morvane::selector
