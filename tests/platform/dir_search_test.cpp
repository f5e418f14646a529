#include "platform/dir_search.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"
#include "support/time_zone.hpp"

namespace morvane::platform {
namespace {

using testing::BecomeUser;
using testing::CurrentDirectory;
using testing::kNobodyGid;
using testing::kNobodyUid;
using testing::RunInChild;
using testing::TempDir;
using testing::TimeZone;

// Every record a search of the current directory yields, in order.
std::vector<SearchRecord> SearchAll(std::string_view pattern = "*.*",
                                    std::uint8_t mask = kAttrAll) {
  std::vector<SearchRecord> found;
  DirectorySearch search;
  SearchRecord record;
  for (int error = search.FindFirstEntry(pattern, mask, record); error == 0;
       error = search.FindNextEntry(record)) {
    found.push_back(record);
  }
  return found;
}

std::vector<std::string> Names(const std::vector<SearchRecord>& records) {
  std::vector<std::string> names;
  for (const SearchRecord& record : records) names.push_back(record.name);
  return names;
}

const SearchRecord* Find(const std::vector<SearchRecord>& records,
                         const std::string& name) {
  for (const SearchRecord& record : records) {
    if (record.name == name) return &record;
  }
  return nullptr;
}

TEST(MatchesPattern, MatchesNamesCaseIgnored) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "a.bmp", true},
      {"*.*", "noext", true},  // every name, also one without a dot
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.bmp", "logo.bmp", true},
      {"*.bmp", "LOGO.BMP", true},
      {"*.bmp", "Logo.Bmp", true},
      {"*.BMP", "logo.bmp", true},
      {"*.bmp", ".bmp", true},
      {"*.bmp", "a.b.bmp", true},
      {"*.bmp", "logo.bmpx", false},
      {"*.bmp", "logo.bm", false},
      {"*.bmp", "logobmp", false},
      {"*.bmp", "bmp", false},
      {"*.bmp", ".", false},
      {"*.bmp", "..", false},
      {"*.bmp", "x.bmp\n", false},
      {"?.bmp", "a.bmp", true},
      {"?.bmp", "ab.bmp", false},
      {"a*b*c", "aXXbYYc", true},
      // A '*' in the name is an ordinary character for the pattern's '*'.
      {"*.bmp", "*a.bmp", true},
      {"*.bmp", "**.bmp", true},
      {"*.bmp", "*b.BMP", true},
      {"*.bmp", "*.bmp", true},
      {"*.bmp", "a*.bmp", true},
      {"*.bmp", "*a.bmx", false},
      {"a*", "*a", false},
      {"a*b*c", "aXXbYY", false},
      {"*", "anything", true},
      {"", "", true},
      {"", "a", false},
      // Several patterns: any of them.
      {"*.bmp;*.png;*.jpeg", "a.bmp", true},
      {"*.bmp;*.png;*.jpeg", "A.PNG", true},
      {"*.bmp;*.png;*.jpeg", "photo.JPEG", true},
      {"*.bmp;*.png;*.jpeg", "photo.jpg", false},
      {"*.bmp;*.png;*.jpeg", "a.png.txt", false},
      {"*.bmp;*.png;*.jpeg", "png", false},
      {"*.bmp;*.png;*.jpeg", ";", false},
      {"a?;*.gif", "ab", true},
      {"a?;*.gif", "abc", false},
      {"*.png;*.*", "noext", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches)
        << c.pattern << " / " << c.name;
  }
}

TEST(MatchesPattern, TakesNoLongerThanPatternTimesName) {
  // Backtracking without a bound would try every split of the stars here.
  const std::string name(5000, 'a');
  EXPECT_FALSE(MatchesPattern("*a*a*a*a*a*a*a*a*b", name));
}

TEST(DirectorySearch, YieldsDotsFirstThenNamesCaseFoldedThenByBytes) {
  TempDir temp;
  for (const char* file : {"b.bmp", "a.bmp", "A.BMP", "_under", "Zeta", "ab",
                           "a", "\xC3\xA9t\xC3\xA9"}) {
    temp.Write(file, "x");
  }
  temp.MakeDir("GAMES");
  temp.MakeDir("tools");
  CurrentDirectory here(temp.path());
  // '_' sorts after the capitals by bytes but before every folded letter.
  EXPECT_EQ(Names(SearchAll()),
            (std::vector<std::string>{".", "..", "_under", "a", "A.BMP",
                                      "a.bmp", "ab", "b.bmp", "GAMES", "tools",
                                      "Zeta", "\xC3\xA9t\xC3\xA9"}));
}

TEST(DirectorySearch, FiltersNamesByThePattern) {
  TempDir temp;
  for (const char* file :
       {"x.BMP", "y.Bmp", "z.bmp", "notes.txt", "bmp", "w.bmpx"}) {
    temp.Write(file, "x");
  }
  temp.MakeDir("PICS.BMP");
  CurrentDirectory here(temp.path());
  EXPECT_EQ(Names(SearchAll("*.bmp")),
            (std::vector<std::string>{"PICS.BMP", "x.BMP", "y.Bmp", "z.bmp"}));
}

TEST(DirectorySearch, GivesAttributesSizesAndNames) {
  TempDir temp;
  temp.Write("picture.bmp", std::string(6206, '\0'));
  temp.Write("empty.bmp", "");
  temp.Write(".hidden.bmp", "xy");
  temp.Write("locked.bmp", "abc", 0444);
  temp.Write("bad\xFF\x1B[31m.bmp", "q");
  temp.MakeDir("sub");
  temp.MakeDir(".config");
  ASSERT_EQ(symlink("sub", temp.Join("link-to-dir").c_str()), 0);
  ASSERT_EQ(symlink("picture.bmp", temp.Join("link.bmp").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", temp.Join("broken.bmp").c_str()), 0);
  ASSERT_EQ(mkfifo(temp.Join("pipe").c_str(), 0644), 0);
  {
    // Larger than 4 GiB without taking the space: sizes are 64-bit.
    const std::string big = temp.Write("big.bmp", "");
    ASSERT_EQ(truncate(big.c_str(), 5'000'000'000), 0);
  }
  CurrentDirectory here(temp.path());
  const std::vector<SearchRecord> found = SearchAll();

  const struct {
    const char* name;
    std::uint8_t attribute;
    std::int64_t size;
  } cases[] = {
      {".", kAttrDirectory, 0},
      {"..", kAttrDirectory, 0},
      {"picture.bmp", kAttrArchive, 6206},
      {"empty.bmp", kAttrArchive, 0},
      {".hidden.bmp", kAttrArchive | kAttrHidden, 2},
      {".config", kAttrDirectory | kAttrHidden, 0},
      {"sub", kAttrDirectory, 0},
      {"link-to-dir", kAttrDirectory, 0},
      {"link.bmp", kAttrArchive, 6206},
      {"broken.bmp", kAttrArchive, 0},
      {"pipe", 0, 0},
      {"big.bmp", kAttrArchive, 5'000'000'000},
      {"bad\xFF\x1B[31m.bmp", kAttrArchive, 1},
      // Root may write any file, so nothing is read-only here; the
      // unprivileged case is tested below.
      {"locked.bmp",
       static_cast<std::uint8_t>(kAttrArchive |
                                 (geteuid() == 0 ? 0 : kAttrReadOnly)),
       3},
  };
  EXPECT_EQ(found.size(), std::size(cases));
  for (const auto& c : cases) {
    const SearchRecord* record = Find(found, c.name);
    ASSERT_NE(record, nullptr) << c.name;
    EXPECT_EQ(record->attribute, c.attribute) << c.name;
    EXPECT_EQ(record->size, c.size) << c.name;
  }
}

TEST(DirectorySearch, MarksWhatTheUserMayNotWriteReadOnly) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  TempDir temp;
  temp.Write("mine-locked", "x", 0444);
  temp.Write("mine-open", "x", 0644);
  temp.GiveTo(kNobodyUid, kNobodyGid);
  // Owned by root: only the bits for others count for nobody.
  temp.Write("roots-private", "x", 0644);
  temp.Write("roots-shared", "x", 0666);
  CurrentDirectory here(temp.path());

  const int status = RunInChild([] {
    if (!BecomeUser(kNobodyUid, kNobodyGid)) return 100;
    const std::vector<SearchRecord> found = SearchAll();
    const std::pair<const char*, std::uint8_t> expected[] = {
        {"mine-locked", kAttrArchive | kAttrReadOnly},
        {"mine-open", kAttrArchive},
        {"roots-private", kAttrArchive | kAttrReadOnly},
        {"roots-shared", kAttrArchive},
    };
    int failures = 0;
    for (const auto& [name, attribute] : expected) {
      const SearchRecord* record = Find(found, name);
      if (record == nullptr || record->attribute != attribute) ++failures;
    }
    return failures;
  });
  EXPECT_EQ(status, 0) << "entries with a wrong attribute (100: no setuid)";
}

TEST(DirectorySearch, GivesTheModificationTimeInLocalTimeClamped) {
  TimeZone zone("UTC0");
  TempDir temp;
  const struct {
    const char* name;
    std::time_t time;
    DateTimeParts parts;
  } cases[] = {
      {"y2000.bmp", 954752707, {2000, 4, 3, 9, 5, 6}},
      {"y1970.bmp", 0, {1980, 1, 1, 0, 0, 0}},
      {"y2200.bmp", 7271164800, {2107, 12, 31, 23, 58, 58}},
  };
  for (const auto& c : cases) {
    const std::string file = temp.Write(c.name, "x");
    const timespec times[2] = {{c.time, 0}, {c.time, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  }
  CurrentDirectory here(temp.path());
  const std::vector<SearchRecord> found = SearchAll();
  for (const auto& c : cases) {
    const SearchRecord* record = Find(found, c.name);
    ASSERT_NE(record, nullptr) << c.name;
    EXPECT_TRUE(UnpackDateTime(record->time) == c.parts) << c.name;
  }
}

TEST(DirectorySearch, AdmitsEntriesByTheMaskTheWayDosDoes) {
  TempDir temp;
  temp.Write("plain.bmp", "x");
  temp.Write("locked.bmp", "x", 0444);
  temp.Write(".hidden.bmp", "x");
  temp.MakeDir("sub");
  CurrentDirectory here(temp.path());
  const struct {
    std::uint8_t mask;
    std::vector<std::string> names;
  } cases[] = {
      {kAttrAll, {".", "..", ".hidden.bmp", "locked.bmp", "plain.bmp", "sub"}},
      // Plain files are always found; read-only and archive never keep an
      // entry out.
      {0, {"locked.bmp", "plain.bmp"}},
      {kAttrReadOnly | kAttrArchive, {"locked.bmp", "plain.bmp"}},
      {kAttrDirectory, {".", "..", "locked.bmp", "plain.bmp", "sub"}},
      {kAttrHidden, {".hidden.bmp", "locked.bmp", "plain.bmp"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Names(SearchAll("*.*", c.mask)), c.names)
        << "mask " << int{c.mask};
  }
}

TEST(DirectorySearch, YieldsNoDotsInTheRoot) {
  CurrentDirectory here("/");
  const std::vector<SearchRecord> found = SearchAll();
  EXPECT_EQ(Find(found, "."), nullptr);
  EXPECT_EQ(Find(found, ".."), nullptr);
  EXPECT_NE(Find(found, "tmp"), nullptr);
}

TEST(DirectorySearch, YieldsDotsForARemovedDirectory) {
  TempDir temp;
  const std::string gone = temp.MakeDir("gone");
  CurrentDirectory here(gone);
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  const std::vector<SearchRecord> found = SearchAll();
  ASSERT_EQ(Names(found), (std::vector<std::string>{".", ".."}));
  EXPECT_EQ(found[1].attribute, kAttrDirectory);
}

TEST(DirectorySearch, YieldsDotsForADirectoryThatCannotBeRead) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  TempDir temp;
  const std::string locked = temp.MakeDir("locked");
  temp.Write("locked/inside.bmp", "x");
  temp.GiveTo(kNobodyUid, kNobodyGid);
  ASSERT_EQ(chmod(locked.c_str(), 0300), 0);  // enter, but not read
  const int status = RunInChild([&locked] {
    if (!BecomeUser(kNobodyUid, kNobodyGid)) return 100;
    if (chdir(locked.c_str()) != 0) return 101;
    return Names(SearchAll()) == std::vector<std::string>{".", ".."} ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

TEST(DirectorySearch, EndsWithAnErrorAndStaysEnded) {
  TempDir temp;
  temp.Write("only.bmp", "x");
  CurrentDirectory here(temp.path());
  DirectorySearch search;
  SearchRecord record;
  EXPECT_NE(search.FindNextEntry(record), 0) << "no search was started";

  EXPECT_EQ(search.FindFirstEntry("*.bmp", kAttrAll, record), 0);
  EXPECT_EQ(search.SearchError(), 0);
  EXPECT_EQ(record.name, "only.bmp");
  EXPECT_NE(search.FindNextEntry(record), 0);
  EXPECT_EQ(search.SearchError(), kSearchNoMoreFiles);
  EXPECT_NE(search.FindNextEntry(record), 0);

  // A new search starts over.
  EXPECT_EQ(search.FindFirstEntry("*.*", kAttrAll, record), 0);
  EXPECT_EQ(record.name, ".");
  EXPECT_NE(search.FindFirstEntry("*.txt", kAttrAll, record), 0);
}

// Every record the next search of `search` yields, in order.
std::vector<SearchRecord> SearchAgain(DirectorySearch& search,
                                      std::string_view pattern) {
  std::vector<SearchRecord> found;
  SearchRecord record;
  for (int error = search.FindFirstEntry(pattern, kAttrAll, record); error == 0;
       error = search.FindNextEntry(record)) {
    found.push_back(record);
  }
  return found;
}

TEST(DirectorySearch, ASecondSearchReadsTheDirectoryAgain) {
  TempDir temp;
  temp.Write("kept.bmp", "1");
  temp.Write("removed.bmp", "2");
  temp.Write("becomes-dir.bmp", "3");
  CurrentDirectory here(temp.path());
  DirectorySearch search;
  ASSERT_EQ(Names(SearchAgain(search, "*.*")),
            (std::vector<std::string>{".", "..", "becomes-dir.bmp", "kept.bmp",
                                      "removed.bmp"}));

  ASSERT_EQ(unlink("removed.bmp"), 0);
  temp.Write("added.bmp", "four");
  ASSERT_EQ(unlink("becomes-dir.bmp"), 0);
  temp.MakeDir("becomes-dir.bmp");
  const std::vector<SearchRecord> found = SearchAgain(search, "*.bmp");
  EXPECT_EQ(Names(found), (std::vector<std::string>{
                              "added.bmp", "becomes-dir.bmp", "kept.bmp"}));
  ASSERT_NE(Find(found, "added.bmp"), nullptr);
  EXPECT_EQ(Find(found, "added.bmp")->size, 4);
  ASSERT_NE(Find(found, "becomes-dir.bmp"), nullptr);
  EXPECT_EQ(Find(found, "becomes-dir.bmp")->attribute & kAttrDirectory,
            kAttrDirectory);
  EXPECT_EQ(Find(found, "becomes-dir.bmp")->size, 0);
}

TEST(DirectorySearch, EverySearchExaminesTheEntriesAfresh) {
  TempDir temp;
  temp.MakeDir("one");
  temp.MakeDir("two");
  temp.Write("one/pic.bmp", "short");
  temp.Write("two/pic.bmp", "a good deal longer");
  DirectorySearch search;
  {
    CurrentDirectory here(temp.Join("one"));
    ASSERT_EQ(SearchAgain(search, "*.*").back().size, 5);
    temp.Write("one/pic.bmp", "grown since");
    EXPECT_EQ(SearchAgain(search, "*.bmp").back().size, 11);
  }
  CurrentDirectory here(temp.Join("two"));
  const std::vector<SearchRecord> found = SearchAgain(search, "*.bmp");
  ASSERT_EQ(Names(found), std::vector<std::string>{"pic.bmp"});
  EXPECT_EQ(found.back().size, 18);
}

TEST(DirectorySearch, YieldsMoreThan65535Entries) {
  TempDir temp;
  const std::string dir = temp.MakeDir("many");
  const int count = 70'000;
  {
    CurrentDirectory here(dir);
    for (int i = 0; i < count; ++i) {
      const std::string name = "f" + std::to_string(i) + ".bmp";
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      close(fd);
    }
  }
  CurrentDirectory here(dir);
  const std::vector<SearchRecord> found = SearchAll("*.bmp");
  ASSERT_EQ(found.size(), static_cast<std::size_t>(count));
  for (std::size_t i = 1; i < found.size(); ++i) {
    ASSERT_LT(found[i - 1].name, found[i].name);
  }
}

// A directory of every kind of entry a listing must tell apart.
class ListedDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.Write("pic.bmp", std::string(6206, '\0'));
    temp_.Write("notes.txt", "four");
    temp_.MakeDir("sub");
    ASSERT_EQ(symlink("sub", temp_.Join("to-sub").c_str()), 0);
    ASSERT_EQ(symlink("pic.bmp", temp_.Join("to-pic.bmp").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", temp_.Join("dangling.bmp").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", temp_.Join("dangling").c_str()), 0);
  }

  TempDir temp_;
  CurrentDirectory here_{temp_.path()};
};

// A listing's directory is known by its FileId, the same for every
// listing of it (by any name: a link to it too) and another for each other
// directory, so that it can be told apart without its path.
TEST_F(ListedDirectoryTest, TellsItsDirectoryApart) {
  const FileId here = ListedDirectory::OpenCurrent().Id();
  struct stat st {};
  ASSERT_EQ(stat(".", &st), 0);
  EXPECT_EQ(here.device, static_cast<std::uint64_t>(st.st_dev));
  EXPECT_EQ(here.inode, static_cast<std::uint64_t>(st.st_ino));
  EXPECT_EQ(ListedDirectory::OpenCurrent().Id(), here);
  {
    const CurrentDirectory sub("to-sub");
    const FileId sub_id = ListedDirectory::OpenCurrent().Id();
    EXPECT_NE(sub_id, here);
    const CurrentDirectory same("../sub");
    EXPECT_EQ(ListedDirectory::OpenCurrent().Id(), sub_id);
  }
  // Moved, as the list moves it into its DirList.
  ListedDirectory moved = ListedDirectory::OpenCurrent();
  ListedDirectory into;
  EXPECT_EQ(into.Id(), FileId{});
  into = std::move(moved);
  EXPECT_EQ(into.Id(), here);
  EXPECT_EQ(ListedDirectory(std::move(into)).Id(), here);
}

// What the kind of an entry is when the file system gives no type (as some
// do: DT_UNKNOWN) and for links, whose type says nothing of their target:
// the entry is examined and counts as what it points to, and the facts come
// with it; a type that is definite is taken as it is.
TEST_F(ListedDirectoryTest, ClassifiesByTheTypeOrByExamining) {
  const ListedDirectory directory = ListedDirectory::OpenCurrent();
  const struct {
    const char* name;
    unsigned char type;
    bool directory;
    bool examined;
    std::int64_t size;
  } cases[] = {
      {"pic.bmp", DT_REG, false, false, 0},
      {"sub", DT_DIR, true, false, 0},
      {"pic.bmp", DT_UNKNOWN, false, true, 6206},
      {"notes.txt", DT_UNKNOWN, false, true, 4},
      {"sub", DT_UNKNOWN, true, true, 0},
      {"to-sub", DT_LNK, true, true, 0},
      {"to-sub", DT_UNKNOWN, true, true, 0},
      {"to-pic.bmp", DT_LNK, false, true, 6206},
      // A broken link is a file of size 0.
      {"dangling.bmp", DT_LNK, false, true, 0},
      {"dangling", DT_UNKNOWN, false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(c.type));
    const std::optional<ListedEntry> entry = directory.Classify(c.name, c.type);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->name, c.name);
    EXPECT_EQ(entry->directory, c.directory);
    ASSERT_EQ(entry->facts.has_value(), c.examined);
    if (c.examined) {
      EXPECT_EQ(entry->facts->size, c.size);
      EXPECT_EQ(entry->facts, directory.Examine(c.name));
    }
  }
  // A name that is gone by the time it is examined is not listed.
  EXPECT_FALSE(directory.Classify("never-was", DT_UNKNOWN).has_value());
  EXPECT_FALSE(directory.Classify("never-was", DT_LNK).has_value());
}

// One read gives the same entries, kinds and order as the two searches of a
// listing: "..", then every directory (links to one included) and every file
// that matches, by name; nothing else is examined.
TEST_F(ListedDirectoryTest, ReadsWhatTheSearchesFind) {
  const ListedDirectory directory = ListedDirectory::OpenCurrent();
  const ListedEntries entries = directory.ReadEntries("*.bmp");
  std::vector<std::string> names;
  for (const ListedEntry& entry : entries) {
    names.push_back(std::string(entry.name) + (entry.directory ? "/" : ""));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"../", "dangling.bmp", "pic.bmp",
                                             "sub/", "to-pic.bmp", "to-sub/"}));
  for (const ListedEntry& entry : entries) {
    // Only the links needed examining to tell their kind.
    EXPECT_EQ(entry.facts.has_value(),
              entry.name.starts_with("to-") || entry.name == "dangling.bmp")
        << entry.name;
  }

  // The same kinds as the directory search's attributes.
  std::vector<std::string> searched;
  for (const SearchRecord& record : SearchAll("*.*")) {
    const bool is_directory = (record.attribute & kAttrDirectory) != 0;
    if (record.name == ".") continue;
    if (is_directory || MatchesPattern("*.bmp", record.name)) {
      searched.push_back(record.name + (is_directory ? "/" : ""));
    }
  }
  std::vector<std::string> sorted_names = names;
  std::sort(sorted_names.begin(), sorted_names.end());
  std::sort(searched.begin(), searched.end());
  EXPECT_EQ(sorted_names, searched);
}

// The facts learned while reading stay with their own entries when the
// entries are sorted: links to files of different sizes, made in the reverse
// of their names' order, each list their own target's size.
TEST_F(ListedDirectoryTest, ExaminedEntriesKeepTheirOwnFactsInOrder) {
  constexpr int kLinks = 40;
  for (int i = kLinks - 1; i >= 0; --i) {
    const std::string target = "target" + std::to_string(i) + ".dat";
    temp_.Write(target, std::string(static_cast<std::size_t>(i) + 1, 'x'));
    const std::string link = "link" + std::to_string(100 + i) + ".bmp";
    ASSERT_EQ(symlink(target.c_str(), temp_.Join(link).c_str()), 0);
  }
  const ListedDirectory directory = ListedDirectory::OpenCurrent();
  int links_seen = 0;
  for (const ListedEntry& entry : directory.ReadEntries("*.bmp")) {
    if (!entry.name.starts_with("link")) continue;
    SCOPED_TRACE(std::string(entry.name));
    ASSERT_TRUE(entry.facts.has_value());
    const int i = std::stoi(std::string(entry.name.substr(4, 3))) - 100;
    EXPECT_EQ(entry.facts->size, i + 1);
    EXPECT_EQ(entry.facts, directory.Examine(std::string(entry.name)));
    ++links_seen;
  }
  EXPECT_EQ(links_seen, kLinks);
}

// The facts are examined when asked for, in the directory that was read,
// whatever the current directory is by then; a name that vanished has none.
TEST_F(ListedDirectoryTest, ExaminesLaterInTheDirectoryItRead) {
  const ListedDirectory directory = ListedDirectory::OpenCurrent();
  CurrentDirectory elsewhere("/");
  const std::optional<EntryFacts> pic = directory.Examine("pic.bmp");
  ASSERT_TRUE(pic.has_value());
  EXPECT_EQ(pic->size, 6206);
  EXPECT_EQ(directory.Examine("sub")->size, 0);
  EXPECT_EQ(directory.Examine("dangling")->size, 0);
  ASSERT_EQ(unlink(temp_.Join("notes.txt").c_str()), 0);
  EXPECT_FALSE(directory.Examine("notes.txt").has_value());
  EXPECT_FALSE(ListedDirectory().Examine("pic.bmp").has_value());
}

// A directory the user may read but no longer search (its permissions
// changed while the user was in it) cannot be read either: ".." alone, as
// the directory search gives.
TEST_F(ListedDirectoryTest, UnsearchableDirectoryGivesTheWayUpOnly) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  temp_.GiveTo(kNobodyUid, kNobodyGid);
  const int status = RunInChild([this] {
    if (!BecomeUser(kNobodyUid, kNobodyGid)) return 100;
    if (chmod(temp_.path().c_str(), 0600) != 0) return 101;
    const ListedDirectory directory = ListedDirectory::OpenCurrent();
    std::vector<std::string> listed;
    for (const ListedEntry& entry : directory.ReadEntries("*.*")) {
      listed.push_back(std::string(entry.name) + (entry.directory ? "/" : ""));
    }
    std::vector<std::string> searched;
    for (const SearchRecord& record : SearchAll("*.*")) {
      if (record.name == ".") continue;
      const bool is_directory = (record.attribute & kAttrDirectory) != 0;
      searched.push_back(record.name + (is_directory ? "/" : ""));
    }
    chmod(temp_.path().c_str(), 0700);
    if (listed != searched) return 1;
    return listed == std::vector<std::string>{"../"} ? 0 : 2;
  });
  EXPECT_EQ(status, 0) << "1: not as the search; 2: wrong entries; 10x: set-up";
}

}  // namespace
}  // namespace morvane::platform
