#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/date_time.hpp"
#include "platform/same_file.hpp"

namespace morvane::platform {

// Attribute bits of a search result.
inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrHidden = 0x02;
inline constexpr std::uint8_t kAttrSystem = 0x04;
inline constexpr std::uint8_t kAttrVolume = 0x08;
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;
inline constexpr std::uint8_t kAttrAll = 0x3F;

struct SearchRecord {
  std::uint8_t attribute = 0;
  PackedDateTime time = 0;
  std::int64_t size = 0;
  std::string name;  // the bytes the operating system gives, unchanged
};

// True when `name` matches `pattern`, case ignored: "*.*" matches every name,
// "*.bmp" the names ending in ".bmp". Patterns separated by ';' match a name
// that any of them matches: "*.png;*.jpg".
bool MatchesPattern(std::string_view pattern, std::string_view name);

// The search error once every entry has been handed out ("no more files").
inline constexpr int kSearchNoMoreFiles = 18;

// A search of the current directory. The directory is read whole when the
// search starts: "." and ".." first (except in the root, and also when the
// directory itself cannot be read or was removed), then the other entries by
// name, case folded, then byte order.
//
// Attributes: 0x10 for a directory or a link to one (size 0); 0x20 for a
// regular file or a link to one; 0x02 for a name beginning with "." (not for
// "." and ".." themselves); 0x01 when the permission bits deny the process
// writing (never for root, which may write any file). An entry that cannot be
// examined (a broken link) is a file (0x20) of size 0. Other kinds of file
// (FIFOs, devices, sockets) have neither 0x10 nor 0x20.
//
// The attribute mask admits entries as a DOS search does: an entry with the
// hidden, system or directory bit is yielded only when the mask has that bit
// too; read-only and archive never keep an entry out. 0x3F admits all. The
// pattern is matched against every name, "." and ".." included. Every search
// examines every entry it yields afresh.
class DirectorySearch {
 public:
  // Returns the search error: 0 when `record` was filled, else an error
  // number (kSearchNoMoreFiles), and the search is over.
  int FindFirstEntry(std::string_view pattern, std::uint8_t attribute_mask,
                     SearchRecord& record);
  int FindNextEntry(SearchRecord& record);
  int SearchError() const { return error_; }

 private:
  std::vector<SearchRecord> entries_;  // "." and ".." first, then by name
  std::size_t next_ = 0;
  int error_ = 0;
};

// What a listing shows of an entry beside its name: the size (0 for a
// directory, and for an entry whose target cannot be examined) and the
// modification time.
struct EntryFacts {
  std::int64_t size = 0;
  PackedDateTime time = 0;
  bool operator==(const EntryFacts&) const = default;
};

// An entry of a directory read for a listing: its name and whether it is a
// directory (a link to one counts as one). `facts` is set when telling the
// kind took examining the entry, so it need not be examined again. The name
// is a view into what holds the entry.
struct ListedEntry {
  std::string_view name;
  bool directory = false;
  std::optional<EntryFacts> facts;
};

// The entries of a listing, in the order they were added. The names share
// one buffer and each entry takes 16 bytes besides its name: a directory of
// a hundred thousand files is one large block of memory, not a hundred
// thousand small ones, and reading it touches as few pages as it can.
class ListedEntries {
 public:
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  ListedEntry operator[](std::size_t index) const;
  std::string_view Name(std::size_t index) const {
    const Item& item = items_[index];
    return {names_.data() + item.name_offset, item.name_size};
  }
  bool IsDirectory(std::size_t index) const {
    return (items_[index].flags & kDirectory) != 0;
  }

  // Adds an entry after the others.
  void Add(std::string_view name, bool directory,
           std::optional<EntryFacts> facts = std::nullopt);
  void Reserve(std::size_t entries, std::size_t name_bytes);

  class Iterator {
   public:
    using difference_type = std::ptrdiff_t;
    using value_type = ListedEntry;
    Iterator() = default;
    Iterator(const ListedEntries* entries, std::size_t index)
        : entries_(entries), index_(index) {}
    ListedEntry operator*() const { return (*entries_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const Iterator& other) const {
      return index_ == other.index_;
    }

   private:
    const ListedEntries* entries_ = nullptr;
    std::size_t index_ = 0;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, items_.size()}; }

 private:
  friend class ListedDirectory;

  static constexpr std::uint16_t kDirectory = 1;
  static constexpr std::uint16_t kExamined = 2;
  struct Item {
    std::uint64_t sort_key = 0;  // only while the entries are sorted
    std::uint32_t name_offset = 0;
    std::uint16_t name_size = 0;
    std::uint16_t flags = 0;
  };
  // Sorts the entries from `first` on by name, as the directory search
  // orders them.
  void SortByName(std::size_t first);

  std::string names_;
  std::vector<Item> items_;
  // The facts of the entries that were examined to tell their kind (links
  // and entries of unknown type, few), by the offset of their names, which
  // grows as entries are added.
  std::vector<std::pair<std::uint32_t, EntryFacts>> facts_;
};

// The kind of the entry `name` of the directory `dir_fd` (AT_FDCWD: the
// current directory) whose directory entry type is `type` (a d_type value),
// as a listing tells it: a directory or a link to one, or anything else. The
// type decides alone where it is definite; a link and an unknown type
// (DT_UNKNOWN, from file systems that keep no types) are examined, as the
// directory search examines every entry. std::nullopt when no entry of that
// name is left. The entry's name is `name`, which must outlive it.
std::optional<ListedEntry> ClassifyEntry(int dir_fd, const char* name,
                                         unsigned char type);

// A directory that was read for a listing, kept open (without reading
// rights) so that its entries can be examined later, whatever the current
// directory is by then. A default one holds no directory and finds nothing.
class ListedDirectory {
 public:
  ListedDirectory() = default;
  ~ListedDirectory();
  ListedDirectory(ListedDirectory&& other) noexcept;
  ListedDirectory& operator=(ListedDirectory&& other) noexcept;
  ListedDirectory(const ListedDirectory&) = delete;
  ListedDirectory& operator=(const ListedDirectory&) = delete;

  // The current directory.
  static ListedDirectory OpenCurrent();

  // The facts of the entry `name` as it is now, as the directory search
  // gives them; std::nullopt when the directory holds no entry of that name
  // any more.
  std::optional<EntryFacts> Examine(const std::string& name) const;

  // Which directory this is, the same for every listing of it and another
  // for each other directory, whatever their paths and without asking for
  // them; all zero for a default one.
  FileId Id() const { return id_; }

  // ClassifyEntry in this directory.
  std::optional<ListedEntry> Classify(const char* name,
                                      unsigned char type) const;

  // The entries of this directory, read once: ".." first (except in the
  // root, and also when the directory cannot be read, which is all a
  // directory without search permission gives), then every directory
  // and every other entry whose name matches `file_pattern`, each at most
  // once, by name as the directory search orders them. "." is not listed.
  ListedEntries ReadEntries(std::string_view file_pattern) const;

 private:
  explicit ListedDirectory(int fd);
  int fd_ = -1;  // AT_FDCWD when the directory could not be kept open
  FileId id_;
  bool root_ = false;
};

}  // namespace morvane::platform
