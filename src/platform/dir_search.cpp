#include "platform/dir_search.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace morvane::platform {
namespace {

// The attributes that keep an entry out of a search unless the mask names
// them, as in a DOS search; read-only and archive never do.
constexpr std::uint8_t kAttrNeedsMask =
    kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory;

char FoldCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names by case-folded ASCII first, then by their bytes, so that the order is
// total and the same on every system.
bool NameBefore(std::string_view a, std::string_view b) {
  // Bytes that are equal fold equal: only where the bytes differ does the
  // case decide, which keeps the long common starts of names cheap.
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    i = static_cast<std::size_t>(
        std::mismatch(a.begin() + static_cast<std::ptrdiff_t>(i),
                      a.begin() + static_cast<std::ptrdiff_t>(common),
                      b.begin() + static_cast<std::ptrdiff_t>(i))
            .first -
        a.begin());
    if (i == common) break;
    const auto fa = static_cast<unsigned char>(FoldCase(a[i]));
    const auto fb = static_cast<unsigned char>(FoldCase(b[i]));
    if (fa != fb) return fa < fb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// Whether the process may write a file of this mode and owner, from the
// permission bits the way the kernel checks them. Root may write any file
// whatever its bits, so nothing is read-only to root.
class WriteAccess {
 public:
  WriteAccess() : uid_(geteuid()), gid_(getegid()) {
    const int count = getgroups(0, nullptr);
    if (count > 0) {
      groups_.resize(static_cast<std::size_t>(count));
      const int got = getgroups(count, groups_.data());
      groups_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
  }

  bool Allowed(const struct stat& st) const {
    if (uid_ == 0) return true;
    if (st.st_uid == uid_) return (st.st_mode & S_IWUSR) != 0;
    if (InGroup(st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
  }

 private:
  bool InGroup(gid_t gid) const {
    return gid == gid_ ||
           std::find(groups_.begin(), groups_.end(), gid) != groups_.end();
  }

  uid_t uid_;
  gid_t gid_;
  std::vector<gid_t> groups_;
};

PackedDateTime EarliestTime() { return PackDateTime(DateTimeParts{}); }

SearchRecord DirectoryRecord(const char* name) {
  SearchRecord record;
  record.attribute = kAttrDirectory;
  struct stat st {};
  record.time =
      stat(name, &st) == 0 ? PackedFromTime(st.st_mtime) : EarliestTime();
  record.name = name;
  return record;
}

bool IsRootDirectory() {
  struct stat here {};
  struct stat root {};
  return stat(".", &here) == 0 && stat("/", &root) == 0 &&
         here.st_dev == root.st_dev && here.st_ino == root.st_ino;
}

// Examines one entry of the open directory; false when it is gone. A link
// counts as what it points to; one whose target cannot be examined (a broken
// link, a directory without search permission) is listed as an empty file.
bool DescribeEntry(int dir_fd, const char* name, const WriteAccess& access,
                   SearchRecord& record) {
  record.name = name;
  record.attribute = name[0] == '.' ? kAttrHidden : 0;
  record.size = 0;
  record.time = EarliestTime();

  struct stat st {};
  if (fstatat(dir_fd, name, &st, 0) != 0) {
    record.attribute |= kAttrArchive;
    if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      record.time = PackedFromTime(st.st_mtime);
    } else if (errno == ENOENT) {
      return false;
    }
    return true;
  }
  if (S_ISDIR(st.st_mode)) {
    record.attribute |= kAttrDirectory;
  } else {
    record.size = static_cast<std::int64_t>(st.st_size);
    if (S_ISREG(st.st_mode)) record.attribute |= kAttrArchive;
  }
  if (!access.Allowed(st)) record.attribute |= kAttrReadOnly;
  record.time = PackedFromTime(st.st_mtime);
  return true;
}

bool Admitted(std::uint8_t attribute, std::uint8_t mask) {
  return (attribute & kAttrNeedsMask & ~mask) == 0;
}

// The record an earlier search of the same directory made for this name,
// unless the directory entry's type shows that the name now stands for
// something else (a file replaced by a directory, for one).
const SearchRecord* FindExamined(std::span<const SearchRecord> examined,
                                 const char* name, unsigned char type) {
  const std::string_view key = name;
  const auto found =
      std::lower_bound(examined.begin(), examined.end(), key,
                       [](const SearchRecord& a, std::string_view b) {
                         return NameBefore(a.name, b);
                       });
  if (found == examined.end() || found->name != key) return nullptr;
  const bool was_directory = (found->attribute & kAttrDirectory) != 0;
  if ((type == DT_DIR && !was_directory) || (type == DT_REG && was_directory)) {
    return nullptr;
  }
  return &*found;
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  // "*.*" is every name, also one without a dot.
  if (pattern == "*.*") return true;
  // Wildcard matching that remembers the last '*' and retries from it, so it
  // never takes more than pattern x name steps.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

int DirectorySearch::FindFirstEntry(std::string_view pattern,
                                    std::uint8_t attribute_mask,
                                    SearchRecord& record) {
  // The records of this object's previous search, to spare examining again
  // an entry it already examined in the same directory.
  const std::vector<SearchRecord> earlier = std::exchange(entries_, {});
  const std::span<const SearchRecord> known =
      std::span(earlier).subspan(std::min(first_named_, earlier.size()));
  next_ = 0;

  // "." and ".." come first wherever there is a way up, even when the
  // directory cannot be read, so the user is never stuck in it.
  const bool with_dots =
      !IsRootDirectory() && Admitted(kAttrDirectory, attribute_mask);
  if (with_dots) {
    if (MatchesPattern(pattern, ".")) entries_.push_back(DirectoryRecord("."));
    if (MatchesPattern(pattern, "..")) {
      entries_.push_back(DirectoryRecord(".."));
    }
  }
  first_named_ = entries_.size();

  const std::optional<DirectoryIdentity> read_before = read_directory_;
  read_directory_.reset();
  if (DIR* dir = opendir(".")) {
    const WriteAccess access;
    const int dir_fd = dirfd(dir);
    struct stat dir_stat {};
    if (fstat(dir_fd, &dir_stat) == 0) {
      read_directory_ = DirectoryIdentity{dir_stat.st_dev, dir_stat.st_ino};
    }
    const bool same_directory =
        read_directory_ && read_before && *read_directory_ == *read_before;
    SearchRecord entry;
    while (const dirent* item = readdir(dir)) {
      const std::string_view name = item->d_name;
      if (name == "." || name == "..") continue;
      if (!MatchesPattern(pattern, name)) continue;
      const SearchRecord* examined =
          same_directory ? FindExamined(known, item->d_name, item->d_type)
                         : nullptr;
      if (examined != nullptr) {
        entry = *examined;
      } else if (!DescribeEntry(dir_fd, item->d_name, access, entry)) {
        continue;
      }
      if (!Admitted(entry.attribute, attribute_mask)) continue;
      entries_.push_back(std::move(entry));
    }
    closedir(dir);
  }
  std::sort(entries_.begin() + static_cast<std::ptrdiff_t>(first_named_),
            entries_.end(), [](const SearchRecord& a, const SearchRecord& b) {
              return NameBefore(a.name, b.name);
            });
  return FindNextEntry(record);
}

int DirectorySearch::FindNextEntry(SearchRecord& record) {
  if (next_ >= entries_.size()) {
    // The records stay with the object for its next search.
    error_ = kSearchNoMoreFiles;
    return error_;
  }
  record = entries_[next_++];
  error_ = 0;
  return error_;
}

}  // namespace morvane::platform
