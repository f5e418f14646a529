#include "selector/dir_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "selector/dir_list.hpp"
#include "support/child_process.hpp"
#include "support/known_list.hpp"
#include "support/temp_dir.hpp"

namespace morvane::selector {
namespace {

namespace fs = std::filesystem;

void MakeFile(const fs::path& path, off_t size = 0) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  // ftruncate leaves a sparse file, so sizes of gigabytes cost no disk.
  ASSERT_EQ(::ftruncate(fd, size), 0) << path;
  ::close(fd);
}

void MakeDirectory(const fs::path& path) { fs::create_directory(path); }

// Sets the modification time to a local date and time, as the listing
// shows modification times in local time.
void SetLocalTime(const fs::path& path, int year, int month, int day, int hour,
                  int minute) {
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_isdst = -1;
  const std::time_t when = std::mktime(&parts);
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0)
      << path;
}

std::vector<std::string> Names(const SelectorState& state) {
  std::vector<std::string> names;
  for (std::size_t position = 1; position <= state.list.EntryCount();
       ++position) {
    names.emplace_back(state.list.At(position).name);
  }
  return names;
}

// The position of the entry `name`, or 0.
std::size_t Find(const SelectorState& state, const std::string& name) {
  for (std::size_t position = 1; position <= state.list.EntryCount();
       ++position) {
    if (state.list.At(position).name == name) return position;
  }
  return 0;
}

std::string SizeOrType(const SelectorState& state, std::size_t position) {
  return std::string(state.list.Columns(position).size_or_type);
}

const std::string kUpDir(kUpDirLabel);
const std::string kSubDir(kSubDirLabel);

// Each test runs in a fresh temporary directory as the current directory.
class DirListingTest : public ::testing::Test {
 protected:
  testing::TempDir scratch_;
  testing::CurrentDirectory inside_{scratch_.path()};
  SelectorState state_;
};

// Sub-directories GAMES and TOOLS, files A.BMP and NOTES.TXT: "..", GAMES,
// TOOLS, A.BMP with their labels and column texts; "." and NOTES.TXT absent.
TEST_F(DirListingTest, SubDirectoryWorkedExample) {
  MakeDirectory("pics");
  MakeDirectory("pics/GAMES");
  MakeDirectory("pics/TOOLS");
  MakeFile("pics/A.BMP", 6206);
  MakeFile("pics/NOTES.TXT", 10);
  SetLocalTime("pics/A.BMP", 2000, 4, 3, 9, 5);
  SetLocalTime("pics/GAMES", 2000, 10, 7, 14, 0);
  SetLocalTime("pics/TOOLS", 2000, 12, 31, 23, 59);
  SetLocalTime(".", 2001, 11, 15, 10, 30);  // the parent of pics
  fs::current_path("pics");

  ScanDirectory(state_, "*.bmp");
  ASSERT_TRUE(state_.list.IsBuilt());
  ASSERT_EQ(state_.list.EntryCount(), 4u);
  EXPECT_EQ(Names(state_),
            (std::vector<std::string>{"..", "GAMES", "TOOLS", "A.BMP"}));

  struct Row {
    std::string size_or_type, date, time;
    bool directory;
  };
  const Row rows[] = {
      {kUpDir, "15.11 2001", " 10.30", true},
      {kSubDir, " 7.10 2000", " 14.00", true},
      {kSubDir, "31.12 2000", " 23.59", true},
      {"      6206", "  3.4 2000", "  9.05", false},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const DirEntry& entry = state_.list.At(i + 1);
    const EntryColumns columns = state_.list.Columns(i + 1);
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(columns.size_or_type, rows[i].size_or_type);
    EXPECT_EQ(columns.date, rows[i].date);
    EXPECT_EQ(columns.time, rows[i].time);
    EXPECT_EQ(entry.IsDirectory(), rows[i].directory);
    EXPECT_FALSE(entry.IsMarked());
  }
}

// The listing keeps the search's order and sorts nothing of its own; the
// search yields names case folded, so b.bmp comes between A.bmp and C.BMP,
// and directories come first whatever their names.
TEST_F(DirListingTest, DirectoriesFirstThenFilesInSearchOrder) {
  MakeFile("b.bmp");
  MakeFile("C.BMP");
  MakeFile("A.bmp");
  MakeDirectory("zeta");
  MakeDirectory("Alpha");
  ScanDirectory(state_, "*.bmp");
  EXPECT_EQ(Names(state_),
            (std::vector<std::string>{"..", "Alpha", "zeta", "A.bmp", "b.bmp",
                                      "C.BMP"}));
}

// The root has no "." and no "..". Dropping the first search result by its
// position would lose the root's first sub-directory; every one is listed.
TEST_F(DirListingTest, RootListsEverySubDirectoryAndNoUpDir) {
  fs::current_path("/");
  ScanDirectory(state_, "*.bmp");
  std::set<std::string> expected;
  for (const fs::directory_entry& entry : fs::directory_iterator("/")) {
    std::error_code error;
    if (entry.is_directory(error)) {
      expected.insert(entry.path().filename().string());
    }
  }
  ASSERT_FALSE(expected.empty());
  std::set<std::string> listed;
  for (std::size_t position = 1; position <= state_.list.EntryCount();
       ++position) {
    const DirEntry& entry = state_.list.At(position);
    EXPECT_NE(entry.name, ".");
    EXPECT_NE(entry.name, "..");
    EXPECT_NE(SizeOrType(state_, position), kUpDir);
    if (entry.IsDirectory()) listed.emplace(entry.name);
  }
  EXPECT_EQ(listed, expected);
}

// A root whose first entry is a sub-directory: it is listed like the others.
// The child process makes the temporary directory its root to get one.
TEST_F(DirListingTest, RootLikeDirectoryKeepsItsFirstSubDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a root takes root";
  // The search yields AAA first, before every file.
  MakeDirectory("AAA");
  MakeDirectory("zzz");
  MakeFile("B.bmp");
  MakeFile("c.txt");
  const std::string root = scratch_.path();
  const int status = testing::RunInChild([&root] {
    if (::chroot(root.c_str()) != 0 || ::chdir("/") != 0) return 10;
    SelectorState state;
    ScanDirectory(state, "*.bmp");
    const std::vector<std::string> expected = {"AAA", "zzz", "B.bmp"};
    if (Names(state) != expected) return 1;
    if (SizeOrType(state, 1) != kSubDir) return 2;
    return 0;
  });
  EXPECT_EQ(status, 0) << "1: wrong names; 2: wrong label; 10: chroot";
}

// A directory whose name matches the mask is listed once, as a directory;
// hidden and read-only files are listed like any other; a link to a
// directory is a directory; a broken link is a file of size 0.
TEST_F(DirListingTest, EveryKindOfEntryIsListedOnceInItsPass) {
  MakeDirectory("PICS.BMP");
  MakeFile(".hidden.bmp", 7);
  MakeFile("readonly.bmp", 8);
  fs::permissions("readonly.bmp",
                  fs::perms::owner_read | fs::perms::group_read);
  fs::create_symlink("PICS.BMP", "linked.bmp");
  fs::create_symlink("nowhere", "x.bmp");
  MakeFile("other.txt");
  ScanDirectory(state_, "*.bmp");

  EXPECT_EQ(Names(state_),
            (std::vector<std::string>{"..", "linked.bmp", "PICS.BMP",
                                      ".hidden.bmp", "readonly.bmp", "x.bmp"}));
  struct Expect {
    std::string name, size_or_type;
  };
  const Expect expects[] = {
      {"PICS.BMP", kSubDir},         {"linked.bmp", kSubDir},
      {".hidden.bmp", "         7"}, {"readonly.bmp", "         8"},
      {"x.bmp", "         0"},
  };
  for (const Expect& e : expects) {
    const std::size_t position = Find(state_, e.name);
    ASSERT_NE(position, 0u) << e.name;
    EXPECT_EQ(SizeOrType(state_, position), e.size_or_type) << e.name;
  }
}

// Names are kept byte for byte for the later file operations: control
// characters, bytes that are no UTF-8, "\" and ":", and the longest name the
// file system allows.
TEST_F(DirListingTest, NamesAreKeptByteForByte) {
  const std::vector<std::string> names = {
      "line\nfeed.bmp",
      "esc\x1B[2Jape.bmp",
      "bad\xFF\xFEutf8.bmp",
      "back\\slash.bmp",
      "co:lon.bmp",
      "\xC3\xA9t\xC3\xA9.bmp",
      std::string(251, 'L') + ".bmp",
  };
  for (const std::string& name : names) MakeFile(name);
  MakeDirectory(std::string(255, 'D'));
  ScanDirectory(state_, "*.bmp");

  std::set<std::string> expected(names.begin(), names.end());
  std::set<std::string> listed;
  for (std::size_t position = 1; position <= state_.list.EntryCount();
       ++position) {
    const DirEntry entry = state_.list.At(position);
    if (!entry.IsDirectory()) listed.emplace(entry.name);
  }
  EXPECT_EQ(listed, expected);
  const std::size_t long_directory = Find(state_, std::string(255, 'D'));
  ASSERT_NE(long_directory, 0u);
  EXPECT_EQ(SizeOrType(state_, long_directory), kSubDir);
}

// Times outside what the packed form holds are clamped to its ends.
TEST_F(DirListingTest, TimesOutsideThePackedRangeAreClamped) {
  MakeFile("old.bmp");
  MakeFile("future.bmp");
  SetLocalTime("old.bmp", 1975, 6, 1, 12, 0);
  SetLocalTime("future.bmp", 2200, 6, 1, 12, 0);
  ScanDirectory(state_, "*.bmp");
  const std::size_t old_file = Find(state_, "old.bmp");
  const std::size_t future_file = Find(state_, "future.bmp");
  ASSERT_NE(old_file, 0u);
  ASSERT_NE(future_file, 0u);
  EXPECT_EQ(state_.list.Columns(old_file).date, "  1.1 1980");
  EXPECT_EQ(state_.list.Columns(old_file).time, "  0.00");
  EXPECT_EQ(state_.list.Columns(future_file).date, "31.12 2107");
  EXPECT_EQ(state_.list.Columns(future_file).time, " 23.58");
}

TEST_F(DirListingTest, LargeFilesShowTheirWholeSize) {
  MakeFile("three_gib.bmp", 3LL * 1024 * 1024 * 1024);
  MakeFile("twelve_gb.bmp", 12'000'000'000LL);
  ScanDirectory(state_, "*.bmp");
  const std::size_t three = Find(state_, "three_gib.bmp");
  const std::size_t twelve = Find(state_, "twelve_gb.bmp");
  ASSERT_NE(three, 0u);
  ASSERT_NE(twelve, 0u);
  EXPECT_EQ(SizeOrType(state_, three), "3221225472");
  // Eleven digits do not fit the column: whole KiB instead.
  EXPECT_EQ(SizeOrType(state_, twelve), " 11718750K");
}

TEST_F(DirListingTest, EmptyDirectoryGivesTheUpDirOnly) {
  MakeFile("notes.txt");
  MakeDirectory("empty");
  fs::current_path("empty");
  ScanDirectory(state_, "*.bmp");
  EXPECT_TRUE(state_.list.IsBuilt());
  EXPECT_EQ(Names(state_), (std::vector<std::string>{".."}));
  EXPECT_EQ(SizeOrType(state_, 1), kUpDir);
}

// A directory the user may enter but not read still lists "..", so the user
// can go back up. Root reads every directory, so the scan runs in a child
// process as an unprivileged user.
TEST_F(DirListingTest, UnreadableDirectoryGivesTheUpDirOnly) {
  MakeDirectory("locked");
  MakeFile("locked/inside.bmp");
  MakeDirectory("locked/sub");
  fs::permissions(scratch_.path(), fs::perms::owner_all |
                                       fs::perms::group_exec |
                                       fs::perms::others_exec);
  fs::permissions("locked", fs::perms::owner_write | fs::perms::owner_exec |
                                fs::perms::group_exec | fs::perms::others_exec);
  const int status = testing::RunInChild([] {
    if (::geteuid() == 0 &&
        !testing::BecomeUser(testing::kNobodyUid, testing::kNobodyGid)) {
      return 10;
    }
    if (::chdir("locked") != 0) return 11;
    SelectorState state;
    ScanDirectory(state, "*.bmp");
    const bool ok = state.list.IsBuilt() && state.list.EntryCount() == 1 &&
                    state.list.At(1).name == ".." &&
                    SizeOrType(state, 1) == kUpDir;
    return ok ? 0 : 1;
  });
  EXPECT_EQ(status, 0)
      << "1: the listing was not \"..\" alone; 10, 11: the child's set-up";
}

// More entries than a 16-bit count holds are all listed.
TEST_F(DirListingTest, MoreThan65535EntriesAreAllListed) {
  constexpr int kFiles = 70'000;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "f" + std::to_string(i) + ".bmp";
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  ScanDirectory(state_, "*.bmp");
  EXPECT_EQ(state_.list.EntryCount(), kFiles + 1u);
  EXPECT_EQ(state_.list.At(kFiles + 1).IsDirectory(), false);
}

TEST_F(DirListingTest, ScanOnABuiltListChangesNothing) {
  MakeFile("one.bmp");
  MakeFile("two.bmp");
  MakeDirectory("elsewhere");
  MakeFile("elsewhere/three.bmp");
  ScanDirectory(state_, "*.bmp");
  state_.list.ToggleMark(3);
  const std::vector<std::string> before = Names(state_);

  fs::current_path("elsewhere");
  ScanDirectory(state_, "*.*");
  EXPECT_EQ(Names(state_), before);
  EXPECT_TRUE(state_.list.At(3).IsMarked());
  EXPECT_EQ(state_.list.MarkedCount(), 1u);
  EXPECT_TRUE(state_.list.IsBuilt());
  // The columns describe the listed directory, not the current one.
  EXPECT_EQ(SizeOrType(state_, 3), "         0");
}

TEST_F(DirListingTest, FreeDirListReleasesABuiltListOnce) {
  MakeFile("one.bmp");
  ScanDirectory(state_, "*.bmp");
  state_.list.ToggleMark(2);
  ASSERT_EQ(state_.list.MarkedCount(), 1u);

  FreeDirList(state_);
  EXPECT_FALSE(state_.list.IsBuilt());
  EXPECT_EQ(state_.list.EntryCount(), 0u);
  EXPECT_EQ(state_.list.MarkedCount(), 0u);

  // The second call finds no list and changes nothing.
  FreeDirList(state_);
  EXPECT_FALSE(state_.list.IsBuilt());
  EXPECT_EQ(state_.list.MarkedCount(), 0u);

  // After a release the next scan reads the directory afresh.
  MakeFile("two.bmp");
  ScanDirectory(state_, "*.bmp");
  EXPECT_EQ(Names(state_),
            (std::vector<std::string>{"..", "one.bmp", "two.bmp"}));
}

// A built list can be empty (the root with nothing matching would be); it
// counts as built and releases like any other.
TEST_F(DirListingTest, FreeDirListOnABuiltEmptyList) {
  state_.list = KnownList({});
  ASSERT_TRUE(state_.list.IsBuilt());
  FreeDirList(state_);
  EXPECT_FALSE(state_.list.IsBuilt());
  EXPECT_EQ(state_.list.EntryCount(), 0u);
  EXPECT_EQ(state_.list.MarkedCount(), 0u);
}

// Links count as what they point to, whatever their names: a link to a
// directory is listed among the directories even when its name does not
// match the mask; a broken link is a file, listed only when it matches.
TEST_F(DirListingTest, LinksCountAsWhatTheyPointTo) {
  MakeDirectory("target");
  MakeFile("pic.bmp", 6206);
  fs::create_directory_symlink("target", "to-target");
  fs::create_symlink("pic.bmp", "to-pic.bmp");
  fs::create_symlink("nowhere", "dangling.bmp");
  fs::create_symlink("nowhere", "dangling.txt");
  ScanDirectory(state_, "*.bmp");
  EXPECT_EQ(Names(state_), (std::vector<std::string>{
                               "..", "target", "to-target", "dangling.bmp",
                               "pic.bmp", "to-pic.bmp"}));
  EXPECT_EQ(SizeOrType(state_, Find(state_, "to-target")), kSubDir);
  EXPECT_EQ(SizeOrType(state_, Find(state_, "to-pic.bmp")), "      6206");
  EXPECT_EQ(SizeOrType(state_, Find(state_, "dangling.bmp")), "         0");
}

// A file that vanished between the listing and the first showing of its row
// keeps its row with blank columns (choosing it gives the usual report that
// the file is not found); a directory keeps its label.
TEST_F(DirListingTest, AnEntryGoneBeforeItIsShownHasBlankColumns) {
  MakeDirectory("gone-dir");
  MakeFile("gone.bmp", 6206);
  MakeFile("kept.bmp", 6206);
  SetLocalTime("kept.bmp", 2000, 4, 3, 9, 5);
  ScanDirectory(state_, "*.bmp");
  ASSERT_EQ(Names(state_), (std::vector<std::string>{"..", "gone-dir",
                                                     "gone.bmp", "kept.bmp"}));
  fs::remove("gone.bmp");
  fs::remove("gone-dir");
  const EntryColumns file = state_.list.Columns(3);
  EXPECT_EQ(file.size_or_type, std::string(10, ' '));
  EXPECT_EQ(file.date, std::string(10, ' '));
  EXPECT_EQ(file.time, std::string(6, ' '));
  const EntryColumns directory = state_.list.Columns(2);
  EXPECT_EQ(directory.size_or_type, kSubDir);
  EXPECT_EQ(directory.date, std::string(10, ' '));
  EXPECT_EQ(directory.time, std::string(6, ' '));
  EXPECT_EQ(state_.list.Columns(4).size_or_type, "      6206");
  EXPECT_EQ(state_.list.Columns(4).date, "  3.4 2000");
}

// The texts are worked out once, when first asked for, and kept while the
// list lives, as a snapshot of the directory.
TEST_F(DirListingTest, ColumnsAreWorkedOutOnceAndKept) {
  MakeFile("grows.bmp", 10);
  ScanDirectory(state_, "*.bmp");
  EXPECT_EQ(SizeOrType(state_, 2), "        10");
  MakeFile("grows.bmp", 12345);
  EXPECT_EQ(SizeOrType(state_, 2), "        10");
  FreeDirList(state_);
  ScanDirectory(state_, "*.bmp");
  EXPECT_EQ(SizeOrType(state_, 2), "     12345");
}

// A file system that keeps no entry types (ext2 without its filetype
// feature gives DT_UNKNOWN for every entry) is listed the same: every entry
// is examined to tell directories from files. The image is mounted in a
// child's own mount namespace, so the mount goes with the child.
TEST_F(DirListingTest, FileSystemWithoutEntryTypes) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting takes root";
  if (std::system("command -v mkfs.ext2 >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no mkfs.ext2 (e2fsprogs)";
  }
  MakeFile("fs.img", 8 << 20);
  ASSERT_EQ(std::system("mkfs.ext2 -q -F -O ^filetype fs.img >/dev/null 2>&1"),
            0);
  MakeDirectory("mnt");
  const int status = testing::RunInChild([] {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        std::system("mount -o loop fs.img mnt >/dev/null 2>&1") != 0) {
      return 77;
    }
    if (::chdir("mnt") != 0) return 10;
    MakeDirectory("sub");
    MakeDirectory("sub.bmp");
    MakeFile("a.bmp", 7);
    MakeFile("notes.txt", 3);
    fs::create_directory_symlink("sub", "to-sub");
    fs::create_symlink("nowhere", "x.bmp");
    bool typed = false;
    if (DIR* dir = ::opendir(".")) {
      while (const dirent* item = ::readdir(dir)) {
        typed |= item->d_type != DT_UNKNOWN;
      }
      ::closedir(dir);
    }
    if (typed) return 78;
    SelectorState state;
    ScanDirectory(state, "*.bmp");
    const std::vector<std::string> expected = {
        "..", "lost+found", "sub", "sub.bmp", "to-sub", "a.bmp", "x.bmp"};
    if (Names(state) != expected) return 1;
    const std::vector<std::string> columns = {
        kUpDir, kSubDir, kSubDir, kSubDir, kSubDir, "         7", "         0"};
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (SizeOrType(state, i + 1) != columns[i]) return 2;
    }
    return 0;
  });
  if (status == 77) GTEST_SKIP() << "no loop mount here";
  if (status == 78) GTEST_SKIP() << "this ext2 gives entry types";
  EXPECT_EQ(status, 0) << "1: wrong names; 2: wrong columns; 10: set-up";
}

}  // namespace
}  // namespace morvane::selector
