#pragma once

#include <cstdint>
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

// A search of the current directory. The directory is read whole when the
// search starts: "." and ".." first (except in the root, and also when the
// directory itself cannot be read), then the other entries by name, case
// folded, then byte order.
class DirectorySearch {
 public:
  // Returns the search error: 0 when `record` was filled, else an error
  // number, and the search is over.
  int FindFirstEntry(std::string_view pattern, std::uint8_t attribute_mask,
                     SearchRecord& record);
  int FindNextEntry(SearchRecord& record);
  int SearchError() const { return error_; }

 private:
  std::vector<SearchRecord> entries_;
  std::size_t next_ = 0;
  int error_ = 0;
};

}  // namespace morvane::platform
