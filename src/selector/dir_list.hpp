#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dir_search.hpp"

namespace morvane::selector {

// The labels in the size column of directory entries; both are 10 characters
// and begin with the right-pointing triangle that marks a directory.
inline constexpr std::string_view kUpDirLabel = "\u25BA UP DIR \u25C4";
inline constexpr std::string_view kSubDirLabel = "\u25BA SUBDIR \u25C4";

// The three column texts of a list row: 10, 10 and 6 characters.
struct EntryColumns {
  std::string_view size_or_type;  // FormatSize or a directory label
  std::string_view date;          // FormatDate
  std::string_view time;          // FormatTime
};

// One line of the list as the list hands it out: a view, valid until the
// list changes. The name is whole, byte for byte as the operating system
// gave it; only the screen cuts it.
class DirEntry {
 public:
  std::string_view name;

  bool IsDirectory() const { return directory_; }
  bool IsMarked() const { return marked_; }

 private:
  friend class DirList;
  DirEntry(std::string_view entry_name, bool directory, bool marked)
      : name(entry_name), directory_(directory), marked_(marked) {}

  bool directory_ = false;
  bool marked_ = false;
};

// The listing of the current directory: directories first, then the files
// that match the mask, each group in the order of the directory search.
// Positions are 1-based, as the selector counts them. Only file entries are
// ever marked, and the list keeps the number of marks with them. The column
// texts are worked out when the list is first asked for them and kept.
class DirList {
 public:
  // No list: not built, no entries.
  DirList() = default;
  // A built list of what a directory read gave: its directories first,
  // then its other entries, each group in the order read. Sizes and times
  // are examined in `directory` when needed.
  DirList(platform::ListedEntries entries, platform::ListedDirectory directory);

  bool IsBuilt() const { return built_; }
  // The directory the list was read from.
  const platform::ListedDirectory& Directory() const { return directory_; }
  std::size_t EntryCount() const { return order_.size(); }
  DirEntry At(std::size_t position) const {
    const std::uint32_t index = order_[position - 1];
    return DirEntry(entries_.Name(index), entries_.IsDirectory(index),
                    marks_[position - 1] != 0);
  }

  // The column texts of the entry at `position`, worked out the first time
  // and kept; valid while the list lives. A file that is gone by then shows
  // blank columns (a directory keeps its label).
  EntryColumns Columns(std::size_t position) const;

  // Flips the mark of the entry at `position` when it is a file; a
  // directory entry, or no entry at all, changes nothing.
  void ToggleMark(std::size_t position);
  void ClearMarks();
  void MarkAllFiles();
  // Flips the mark of every file entry.
  void InvertMarks();
  std::size_t MarkedCount() const { return marked_count_; }
  // The position of the first marked entry at or after `from`, or none.
  std::optional<std::size_t> FindMarked(std::size_t from) const;

 private:
  struct Texts {
    std::array<char, 10> size;  // unused for a directory
    std::array<char, 10> date;
    std::array<char, 6> time;
  };
  bool IsDirectoryAt(std::size_t position) const {
    return entries_.IsDirectory(order_[position - 1]);
  }

  platform::ListedEntries entries_;
  // The index in entries_ of each position.
  std::vector<std::uint32_t> order_;
  std::vector<std::uint8_t> marks_;  // by position: 1 when marked
  // The texts of the rows shown so far, by position: a large directory
  // keeps texts only for the pages the user has seen.
  mutable std::unordered_map<std::size_t, Texts> texts_;
  platform::ListedDirectory directory_;
  std::size_t marked_count_ = 0;
  bool built_ = false;
};

// The selector module's state, one instance for the program, with its
// start-up values. Tests make their own.
struct SelectorState {
  DirList list;
  std::size_t list_rows = 20;
  // The queue: the position of the entry last handed out while more chosen
  // files follow it, or none.
  std::optional<std::size_t> queue_position;
  std::size_t handed_out_count = 0;
  // The bar and the first shown entry, 1-based.
  std::size_t cursor_index = 1;
  std::size_t top_index = 1;
};

}  // namespace morvane::selector
