#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/date_time.hpp"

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
// "*.bmp" the names ending in ".bmp".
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
// kind took examining the entry, so it need not be examined again.
struct ListedEntry {
  std::string name;
  bool directory = false;
  std::optional<EntryFacts> facts;
};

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

  // The kind of the entry `name` whose directory entry type is `type` (a
  // d_type value): a directory or a link to one, or anything else. The type
  // decides alone where it is definite; a link and an unknown type
  // (DT_UNKNOWN, from file systems that keep no types) are examined, as the
  // directory search examines every entry. std::nullopt when no entry of that
  // name is left.
  std::optional<ListedEntry> Classify(const char* name,
                                      unsigned char type) const;

  // The entries of this directory, read once: ".." first (except in the
  // root, and also when the directory cannot be read, which is all a
  // directory without search permission gives), then every directory
  // and every other entry whose name matches `file_pattern`, each at most
  // once, by name as the directory search orders them. "." is not listed.
  std::vector<ListedEntry> ReadEntries(std::string_view file_pattern) const;

 private:
  explicit ListedDirectory(int fd);
  int fd_ = -1;  // AT_FDCWD when the directory could not be kept open
  bool root_ = false;
};

}  // namespace morvane::platform
