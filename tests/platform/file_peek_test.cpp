#include "platform/file_peek.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/dir_search.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace morvane::platform {
namespace {

using testing::RunInChild;
using testing::TempDir;

constexpr std::size_t kMostBytes = 12411;

bool OneRecord(std::uint64_t size) { return size >= 6206 && size <= 12411; }

// What a look at each kind of troublesome name gives. Each runs in a child
// with an alarm, so that a look that blocks fails the test instead of
// hanging it.
TEST(PeekFileTest, NothingButARegularFileIsReadAndNothingWaits) {
  TempDir dir;
  const std::string huge = dir.Join("huge.bmp");
  {
    const int fd = open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 10LL * 1024 * 1024 * 1024), 0);
    close(fd);
  }
  const std::string fifo = dir.Join("x.bmp");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string device = dir.Join("z.bmp");
  ASSERT_EQ(symlink("/dev/zero", device.c_str()), 0);
  const std::string dangling = dir.Join("gone.bmp");
  ASSERT_EQ(symlink("nowhere", dangling.c_str()), 0);
  const std::string picture = dir.Write("p.bmp", std::string(6206, 'A'));

  struct Case {
    std::string path;
    FileForm form;
    int error;
    std::uint64_t size;
    std::size_t bytes;
  };
  const Case kCases[] = {
      // 10 GB: its size alone rejects it, so nothing is read.
      {huge, FileForm::kRegular, 0, 10ULL * 1024 * 1024 * 1024, 0},
      {fifo, FileForm::kFifo, 0, 0, 0},
      {device, FileForm::kDevice, 0, 0, 0},
      {dangling, FileForm::kMissing, ENOENT, 0, 0},
      {dir.Join("never-there.bmp"), FileForm::kMissing, ENOENT, 0, 0},
      {dir.path(), FileForm::kDirectory, 0, 0, 0},
      {picture, FileForm::kRegular, 0, 6206, 6206},
  };
  for (const Case& c : kCases) {
    const int status = RunInChild([&] {
      alarm(5);
      const FilePeek peek = PeekFile(c.path, kMostBytes, OneRecord);
      if (peek.form != c.form) return 1;
      if (peek.error != c.error) return 2;
      if (c.form != FileForm::kDirectory && peek.identity.size != c.size) {
        return 3;
      }
      if (peek.bytes.size() != c.bytes) return 4;
      return 0;
    });
    EXPECT_EQ(status, 0) << c.path << " (14 is the alarm: it blocked)";
  }
}

TEST(PeekFileTest, NeverReadsMoreThanAsked) {
  TempDir dir;
  std::string content(20000, 'a');
  content[kMostBytes - 1] = 'z';
  const std::string path = dir.Write("long.bmp", content);
  const FilePeek peek = PeekFile(path, kMostBytes, nullptr);
  EXPECT_EQ(peek.error, 0);
  EXPECT_EQ(peek.identity.size, 20000u);
  ASSERT_EQ(peek.bytes.size(), kMostBytes);
  EXPECT_EQ(peek.bytes.back(), 'z');
}

// A bound as large as a picture file may be costs a small file only its own
// size: the picture conversions read whole files of up to 256 MiB.
TEST(PeekFileTest, ALargeBoundReadsASmallFileWholeInItsOwnRoom) {
  TempDir dir;
  std::string content(70000, 'a');
  content.back() = 'z';
  const std::string path = dir.Write("photo.png", content);
  const FilePeek peek = PeekFile(path, std::size_t{256} << 20, nullptr);
  EXPECT_EQ(peek.error, 0);
  ASSERT_EQ(peek.bytes.size(), content.size());
  EXPECT_EQ(std::string(peek.bytes.begin(), peek.bytes.end()), content);
  EXPECT_LT(peek.bytes.capacity(), std::size_t{1} << 20);
}

TEST(PeekFileTest, TheIdentityChangesWithTheContent) {
  TempDir dir;
  const std::string path = dir.Write("p.bmp", std::string(6206, 'A'));
  const std::optional<FileIdentity> before = ExamineFile(path);
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(ExamineFile(path), before);
  // Replaced by another file of the same size: a new inode.
  const std::string other = dir.Write("q.bmp", std::string(6206, 'B'));
  ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
  EXPECT_NE(ExamineFile(path), before);
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_FALSE(ExamineFile(path).has_value());
}

TEST(CountListedFilesTest, CountsNamesThatMatchAndAreNoDirectories) {
  TempDir dir;
  dir.Write("a.bmp", "");
  dir.Write("B.BMP", "");
  dir.Write("c.Bmp", "");
  dir.Write("d.scr", "");
  dir.Write("bmp", "");
  dir.MakeDir("e.bmp");
  EXPECT_EQ(CountListedFiles(dir.path(), "*.bmp", 100), 3u);
  // The pattern is the caller's.
  EXPECT_EQ(CountListedFiles(dir.path(), "*.scr", 100), 1u);
  EXPECT_EQ(CountListedFiles(dir.path(), "*.*", 100), 5u);
  // "." and ".." count as entries read: eight are too many for a limit
  // of seven.
  EXPECT_EQ(CountListedFiles(dir.path(), "*.bmp", 8), 3u);
  EXPECT_EQ(CountListedFiles(dir.path(), "*.bmp", 7), std::nullopt);
  EXPECT_EQ(CountListedFiles(dir.Join("missing"), "*.bmp", 100), std::nullopt);
  EXPECT_EQ(CountListedFiles(dir.Join("a.bmp"), "*.bmp", 100), std::nullopt);
}

// The count once said 7 here, counting the link to a directory that the list
// shows as a sub-directory: it counts what the list lists as files, links
// and FIFOs included, a link to a directory not.
TEST(CountListedFilesTest, CountsAsTheListLists) {
  TempDir dir;
  dir.MakeDir("in");
  for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "x.BMP"}) {
    dir.Write(std::string("in/") + name, "");
  }
  ASSERT_EQ(symlink("nowhere", dir.Join("in/dangling.bmp").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.Join("in/ff.bmp").c_str(), 0644), 0);
  dir.MakeDir("in/d.bmp");
  ASSERT_EQ(symlink("d.bmp", dir.Join("in/link.bmp").c_str()), 0);

  std::size_t listed_files = 0;
  {
    const testing::CurrentDirectory in(dir.Join("in"));
    for (const ListedEntry entry :
         ListedDirectory::OpenCurrent().ReadEntries("*.bmp")) {
      if (!entry.directory) ++listed_files;
    }
  }
  EXPECT_EQ(listed_files, 6u);
  EXPECT_EQ(CountListedFiles(dir.Join("in"), "*.bmp", 100), listed_files);
  // Named relative to the current directory, as the preview names it.
  const testing::CurrentDirectory here(dir.path());
  EXPECT_EQ(CountListedFiles("in", "*.bmp", 100), listed_files);
  // The limit counts the entries read, whatever their kind: ten here.
  EXPECT_EQ(CountListedFiles("in", "*.bmp", 10), listed_files);
  EXPECT_EQ(CountListedFiles("in", "*.bmp", 9), std::nullopt);
}

}  // namespace
}  // namespace morvane::platform
