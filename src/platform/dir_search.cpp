#include "platform/dir_search.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
bool NameBefore(const std::string& a, const std::string& b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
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
  entries_.clear();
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
  const std::size_t first_named = entries_.size();

  if (DIR* dir = opendir(".")) {
    const WriteAccess access;
    const int dir_fd = dirfd(dir);
    SearchRecord entry;
    while (const dirent* item = readdir(dir)) {
      const std::string_view name = item->d_name;
      if (name == "." || name == "..") continue;
      if (!MatchesPattern(pattern, name)) continue;
      if (!DescribeEntry(dir_fd, item->d_name, access, entry)) continue;
      if (!Admitted(entry.attribute, attribute_mask)) continue;
      entries_.push_back(std::move(entry));
    }
    closedir(dir);
  }
  std::sort(entries_.begin() + static_cast<std::ptrdiff_t>(first_named),
            entries_.end(), [](const SearchRecord& a, const SearchRecord& b) {
              return NameBefore(a.name, b.name);
            });
  return FindNextEntry(record);
}

int DirectorySearch::FindNextEntry(SearchRecord& record) {
  if (next_ >= entries_.size()) {
    // The search is over: its records are no longer needed.
    entries_.clear();
    entries_.shrink_to_fit();
    next_ = 0;
    error_ = kSearchNoMoreFiles;
    return error_;
  }
  record = std::move(entries_[next_++]);
  error_ = 0;
  return error_;
}

}  // namespace morvane::platform
