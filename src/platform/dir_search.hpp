#pragma once

#include <sys/types.h>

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
// pattern is matched against every name, "." and ".." included.
//
// A search on an object that has already searched the same directory reads
// the directory again, but takes the attributes, size and time of a name it
// examined then from that search instead of examining the entry once more:
// the passes of one listing cost one examination of each entry. A new object
// sees every entry afresh.
class DirectorySearch {
 public:
  // Returns the search error: 0 when `record` was filled, else an error
  // number (kSearchNoMoreFiles), and the search is over.
  int FindFirstEntry(std::string_view pattern, std::uint8_t attribute_mask,
                     SearchRecord& record);
  int FindNextEntry(SearchRecord& record);
  int SearchError() const { return error_; }

 private:
  struct DirectoryIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const DirectoryIdentity&) const = default;
  };

  std::vector<SearchRecord> entries_;  // "." and ".." first, then by name
  std::size_t first_named_ = 0;        // where the named entries begin
  std::size_t next_ = 0;
  int error_ = 0;
  std::optional<DirectoryIdentity> read_directory_;
};

}  // namespace morvane::platform
