#include "platform/dir_search.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/dir_stream.hpp"
#include "platform/same_file.hpp"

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

// What examining one entry found.
enum class Found { kEntry, kUnexaminable, kNothing };

// Examines the entry `name` of the directory `dir_fd`. A link counts as what
// it points to; when its target cannot be examined (a broken link, a
// directory without search permission) `st` holds what is known of the entry
// itself (zeroed when nothing is). kNothing when no entry of that name exists.
Found ExamineAt(int dir_fd, const char* name, struct stat& st) {
  if (fstatat(dir_fd, name, &st, 0) == 0) return Found::kEntry;
  st = {};
  if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    return Found::kUnexaminable;
  }
  if (errno == ENOENT) return Found::kNothing;
  st = {};
  return Found::kUnexaminable;
}

PackedDateTime TimeOf(Found found, const struct stat& st) {
  // An entry known by nothing but its name has the earliest time.
  const bool known = found == Found::kEntry || st.st_mode != 0;
  return known ? PackedFromTime(st.st_mtime) : EarliestTime();
}

// The facts of an examined entry, as the search reports them.
EntryFacts FactsOf(Found found, const struct stat& st) {
  EntryFacts facts;
  facts.time = TimeOf(found, st);
  if (found == Found::kEntry && !S_ISDIR(st.st_mode)) {
    facts.size = static_cast<std::int64_t>(st.st_size);
  }
  return facts;
}

SearchRecord DirectoryRecord(int dir_fd, const char* name) {
  SearchRecord record;
  record.attribute = kAttrDirectory;
  struct stat st {};
  record.time = fstatat(dir_fd, name, &st, 0) == 0 ? PackedFromTime(st.st_mtime)
                                                   : EarliestTime();
  record.name = name;
  return record;
}

// The directory `dir_fd` itself (AT_FDCWD: the current directory).
bool StatDirectory(int dir_fd, struct stat& st) {
  return dir_fd == AT_FDCWD ? stat(".", &st) == 0
                            : fstatat(dir_fd, "", &st, AT_EMPTY_PATH) == 0;
}

bool IsRootDirectory(int dir_fd) {
  struct stat here {};
  struct stat root {};
  return StatDirectory(dir_fd, here) && stat("/", &root) == 0 &&
         FileIdOf(here) == FileIdOf(root);
}

// Examines one entry of the open directory; false when it is gone.
bool DescribeEntry(int dir_fd, const char* name, const WriteAccess& access,
                   SearchRecord& record) {
  record.name = name;
  record.attribute = name[0] == '.' ? kAttrHidden : 0;
  struct stat st {};
  const Found found = ExamineAt(dir_fd, name, st);
  if (found == Found::kNothing) return false;
  const EntryFacts facts = FactsOf(found, st);
  record.size = facts.size;
  record.time = facts.time;
  if (found == Found::kUnexaminable) {
    record.attribute |= kAttrArchive;
    return true;
  }
  if (S_ISDIR(st.st_mode)) record.attribute |= kAttrDirectory;
  if (S_ISREG(st.st_mode)) record.attribute |= kAttrArchive;
  if (!access.Allowed(st)) record.attribute |= kAttrReadOnly;
  return true;
}

bool Admitted(std::uint8_t attribute, std::uint8_t mask) {
  return (attribute & kAttrNeedsMask & ~mask) == 0;
}

bool IsDot(std::string_view name) { return name == "." || name == ".."; }

// Whether a directory entry's type (a d_type value) tells the entry's kind
// alone: a link's type says nothing of its target, DT_UNKNOWN nothing at all.
bool TypeTellsKind(unsigned char type) {
  return type != DT_LNK && type != DT_UNKNOWN;
}

// One pattern read once, for matching many names against it.
class OnePattern {
 public:
  explicit OnePattern(std::string_view pattern) : pattern_(pattern) {
    // "*.*" is every name, also one without a dot. "*" and an ending without
    // wildcards ("*.bmp"), as a listing's mask is: the name's end alone
    // decides.
    if (pattern == "*.*") {
      kind_ = Kind::kEverything;
    } else if (pattern.starts_with('*') &&
               pattern.find_first_of("*?", 1) == std::string_view::npos) {
      kind_ = Kind::kEnding;
      ending_ = pattern.substr(1);
    }
  }

  bool Matches(std::string_view name) const {
    switch (kind_) {
      case Kind::kEverything:
        return true;
      case Kind::kEnding:
        return name.size() >= ending_.size() &&
               std::equal(
                   ending_.begin(), ending_.end(),
                   name.end() - static_cast<std::ptrdiff_t>(ending_.size()),
                   [](char a, char b) { return FoldCase(a) == FoldCase(b); });
      case Kind::kWildcards:
        break;
    }
    return MatchesWildcards(name);
  }

 private:
  enum class Kind { kEverything, kEnding, kWildcards };

  // Wildcard matching that remembers the last '*' and retries from it, so it
  // never takes more than pattern x name steps.
  bool MatchesWildcards(std::string_view name) const {
    const std::string_view pattern = pattern_;
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;
    std::size_t star_n = 0;
    while (n < name.size()) {
      // A '*' in the pattern is always the wildcard, also against a '*' in
      // the name: taken as a literal it would not retry and would lose
      // "*a.bmp".
      if (p < pattern.size() && pattern[p] == '*') {
        star = p++;
        star_n = n;
      } else if (p < pattern.size() &&
                 (pattern[p] == '?' ||
                  FoldCase(pattern[p]) == FoldCase(name[n]))) {
        ++p;
        ++n;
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

  std::string_view pattern_;
  Kind kind_ = Kind::kWildcards;
  std::string_view ending_;
};

// A mask read once: one pattern, or several separated by ';'
// ("*.png;*.jpg"), of which any may match.
class NamePattern {
 public:
  explicit NamePattern(std::string_view mask)
      : mask_(mask), first_(mask.substr(0, mask.find(kSeparator))) {}

  bool Matches(std::string_view name) const {
    if (first_.Matches(name)) return true;
    // The other patterns are few and cheap to read again for each name,
    // which spares the common single pattern any list of them.
    std::size_t end = mask_.find(kSeparator);
    while (end != std::string_view::npos) {
      const std::size_t start = end + 1;
      end = mask_.find(kSeparator, start);
      if (OnePattern(mask_.substr(start, end - start)).Matches(name)) {
        return true;
      }
    }
    return false;
  }

 private:
  static constexpr char kSeparator = ';';
  std::string_view mask_;
  OnePattern first_;
};

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  return NamePattern(pattern).Matches(name);
}

int DirectorySearch::FindFirstEntry(std::string_view pattern,
                                    std::uint8_t attribute_mask,
                                    SearchRecord& record) {
  entries_.clear();
  next_ = 0;

  // "." and ".." come first wherever there is a way up, even when the
  // directory cannot be read, so the user is never stuck in it.
  const bool with_dots =
      !IsRootDirectory(AT_FDCWD) && Admitted(kAttrDirectory, attribute_mask);
  if (with_dots) {
    for (const char* dot : {".", ".."}) {
      if (MatchesPattern(pattern, dot)) {
        entries_.push_back(DirectoryRecord(AT_FDCWD, dot));
      }
    }
  }
  const std::size_t first_named = entries_.size();

  const DirStream stream(AT_FDCWD, ".");
  if (DIR* dir = stream.Get()) {
    const WriteAccess access;
    const int dir_fd = dirfd(dir);
    SearchRecord entry;
    while (const dirent* item = readdir(dir)) {
      const std::string_view name = item->d_name;
      if (IsDot(name) || !MatchesPattern(pattern, name)) continue;
      if (!DescribeEntry(dir_fd, item->d_name, access, entry)) continue;
      if (!Admitted(entry.attribute, attribute_mask)) continue;
      entries_.push_back(std::move(entry));
    }
  }
  std::sort(entries_.begin() + static_cast<std::ptrdiff_t>(first_named),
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

ListedEntry ListedEntries::operator[](std::size_t index) const {
  ListedEntry entry{Name(index), IsDirectory(index), std::nullopt};
  const Item& item = items_[index];
  if ((item.flags & kExamined) != 0) {
    const auto found =
        std::lower_bound(facts_.begin(), facts_.end(), item.name_offset,
                         [](const auto& known, std::uint32_t offset) {
                           return known.first < offset;
                         });
    if (found != facts_.end() && found->first == item.name_offset) {
      entry.facts = found->second;
    }
  }
  return entry;
}

void ListedEntries::Add(std::string_view name, bool directory,
                        std::optional<EntryFacts> facts) {
  // Names are at most NAME_MAX (255) bytes; the limits only keep a bad
  // caller from wrapping the offsets round.
  if (name.size() > UINT16_MAX ||
      names_.size() + name.size() >= std::size_t{UINT32_MAX}) {
    throw std::length_error("too many names for one listing");
  }
  Item item;
  item.name_offset = static_cast<std::uint32_t>(names_.size());
  item.name_size = static_cast<std::uint16_t>(name.size());
  item.flags = directory ? kDirectory : 0;
  if (facts) {
    item.flags |= kExamined;
    facts_.emplace_back(item.name_offset, *facts);
  }
  names_.append(name);
  items_.push_back(item);
}

void ListedEntries::Reserve(std::size_t entries, std::size_t name_bytes) {
  items_.reserve(entries);
  names_.reserve(name_bytes);
}

// Sorts items_[first..] as NameBefore orders names, which is the order of
// their case-folded bytes, then of their own bytes. Each name is given the
// 8 folded bytes that follow the start all names share (real directories
// are full of "IMG_" and "DSC_") as one number, so that nearly every
// comparison of a large directory is one of two numbers; only names whose
// numbers are equal are compared whole. The items are 16 bytes with their
// numbers in them, and are sorted where they are.
void ListedEntries::SortByName(std::size_t first) {
  if (items_.size() < first + 2) return;
  const std::string_view front = Name(first);
  std::size_t shared = front.size();
  for (std::size_t i = first + 1; i < items_.size() && shared > 0; ++i) {
    const std::string_view name = Name(i);
    std::size_t common = 0;
    while (common < shared && common < name.size() &&
           FoldCase(name[common]) == FoldCase(front[common])) {
      ++common;
    }
    shared = common;
  }
  for (std::size_t i = first; i < items_.size(); ++i) {
    const std::string_view name = Name(i);
    std::uint64_t key = 0;
    // Names hold no NUL byte, so the 0 after a name's end sorts it before
    // every longer name it begins.
    for (std::size_t at = shared; at < shared + 8; ++at) {
      const auto byte =
          at < name.size() ? static_cast<unsigned char>(FoldCase(name[at])) : 0;
      key = key << 8 | byte;
    }
    items_[i].sort_key = key;
  }
  const char* names = names_.data();
  std::sort(items_.begin() + static_cast<std::ptrdiff_t>(first), items_.end(),
            [names](const Item& a, const Item& b) {
              if (a.sort_key != b.sort_key) return a.sort_key < b.sort_key;
              return NameBefore({names + a.name_offset, a.name_size},
                                {names + b.name_offset, b.name_size});
            });
}

ListedDirectory::ListedDirectory(int fd) : fd_(fd) {
  struct stat here {};
  struct stat root {};
  if (!StatDirectory(fd, here)) return;
  id_ = FileIdOf(here);
  root_ = stat("/", &root) == 0 && id_ == FileIdOf(root);
}

ListedDirectory::~ListedDirectory() {
  if (fd_ >= 0) close(fd_);
}

ListedDirectory::ListedDirectory(ListedDirectory&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), id_(other.id_), root_(other.root_) {}

ListedDirectory& ListedDirectory::operator=(ListedDirectory&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    id_ = other.id_;
    root_ = other.root_;
  }
  return *this;
}

ListedDirectory ListedDirectory::OpenCurrent() {
#ifdef O_PATH
  constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
  const int fd = open(".", kFlags);
  // Without a descriptor to spare, the entries are examined through the
  // current directory, which is the listed one while the list is shown.
  return ListedDirectory(fd >= 0 ? fd : AT_FDCWD);
}

std::optional<EntryFacts> ListedDirectory::Examine(
    const std::string& name) const {
  if (fd_ == -1) return std::nullopt;
  struct stat st {};
  const Found found = ExamineAt(fd_, name.c_str(), st);
  if (found == Found::kNothing) return std::nullopt;
  return FactsOf(found, st);
}

std::optional<ListedEntry> ClassifyEntry(int dir_fd, const char* name,
                                         unsigned char type) {
  ListedEntry entry;
  entry.name = name;
  if (TypeTellsKind(type)) {
    entry.directory = type == DT_DIR;
    return entry;
  }
  struct stat st {};
  const Found found = ExamineAt(dir_fd, name, st);
  if (found == Found::kNothing) return std::nullopt;
  entry.directory = found == Found::kEntry && S_ISDIR(st.st_mode);
  entry.facts = FactsOf(found, st);
  return entry;
}

std::optional<ListedEntry> ListedDirectory::Classify(const char* name,
                                                     unsigned char type) const {
  if (fd_ == -1 && !TypeTellsKind(type)) return std::nullopt;
  return ClassifyEntry(fd_, name, type);
}

ListedEntries ListedDirectory::ReadEntries(
    std::string_view file_pattern) const {
  ListedEntries entries;
  if (fd_ == -1) return entries;
  // A directory's size tells roughly how many entries it holds (ext4 and
  // most others take 20 to 40 bytes per entry, name included); room for
  // them at once spares moving a large list several times while it grows.
  struct stat dir_stat {};
  if (StatDirectory(fd_, dir_stat) && dir_stat.st_size > 0) {
    const auto size = static_cast<std::size_t>(dir_stat.st_size);
    entries.Reserve(std::min<std::size_t>(size / 32, 1 << 22),
                    std::min<std::size_t>(size / 2, 1 << 27));
  }
  if (!root_) entries.Add("..", true);
  const std::size_t first_named = entries.size();

  const NamePattern pattern(file_pattern);
  const DirStream stream(fd_, ".");
  if (DIR* dir = stream.Get()) {
    while (const dirent* item = readdir(dir)) {
      const std::string_view name = item->d_name;
      if (IsDot(name)) continue;
      const unsigned char type = EntryType(*item);
      // A file that does not match is not listed; only a directory (or what
      // may be one) is worth a look then. Nearly every entry's type tells
      // its kind, and it is added without more ado.
      const bool matches = pattern.Matches(name);
      if (TypeTellsKind(type)) {
        if (matches || type == DT_DIR) entries.Add(name, type == DT_DIR);
        continue;
      }
      const std::optional<ListedEntry> entry = Classify(item->d_name, type);
      if (entry && (matches || entry->directory)) {
        entries.Add(name, entry->directory, entry->facts);
      }
    }
  }
  entries.SortByName(first_named);
  return entries;
}

}  // namespace morvane::platform
