/*
 * Checks how a path is split into directory, name and extension, and how the current directory is
 * read and changed. The splitting tests are pure string work, while the rest move the working
 * directory, which the whole process shares. They therefore work under a TempDir with a
 * CurrentDirectory object declared after it, so that the latter is destroyed first.
 */
#include "platform/paths.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.hpp"

namespace morvane::platform {
namespace {

using testing::CurrentDirectory;
using testing::TempDir;

// In each row dir, name and ext joined give the path back, so the split drops and adds nothing.
TEST(SplitPath, SplitsAtTheLastSlashAndTheLastDot) {
  const struct {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  } cases[] = {
      {"/pics/logo.bmp", "/pics/", "logo", ".bmp"},
      {"/a/b.c.d", "/a/", "b.c", ".d"},  // with two dots the first is in name
      {"//x.bmp", "//", "x", ".bmp"},    // the root's joined path
      {"/pics//x.BMP", "/pics//", "x", ".BMP"},
      {"noext", "", "noext", ""},
      {"/dir.v2/noext", "/dir.v2/", "noext", ""},  // a dot in dir is not ext
      {".hidden", "", "", ".hidden"},
      {"/p/.hidden.bmp", "/p/", ".hidden", ".bmp"},
      {"/p/name.", "/p/", "name", "."},
      {"a\\b:c.bmp", "", "a\\b:c", ".bmp"},  // "\" and ":" are ordinary
      {"c:\\pics\\x.bmp", "", "c:\\pics\\x", ".bmp"},
      {"/", "/", "", ""},
      {"/pics/", "/pics/", "", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    // Stale text shows any output that is left unset: for "noext" both dir and ext must be
    // overwritten with an empty string.
    std::string dir = "old";
    std::string name = "old";
    std::string ext = "old";
    SplitPath(c.path, dir, name, ext);
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(ext, c.ext) << c.path;
  }
}

TEST(SplitPath, KeepsPathsLongerThan255Characters) {
  const std::string dir = "/" + std::string(300, 'd') + "/";
  const std::string name(250, 'n');
  std::string got_dir;
  std::string got_name;
  std::string got_ext;
  // The directory has 302 characters and the whole path 556, so a cut at 255 would show.
  SplitPath(dir + name + ".bmp", got_dir, got_name, got_ext);
  EXPECT_EQ(got_dir, dir);
  EXPECT_EQ(got_name, name);
  EXPECT_EQ(got_ext, ".bmp");
}

TEST(CurrentDirectoryPath, IsAbsoluteWithASlashOnlyAtTheRoot) {
  TempDir temp;
  const std::string sub = temp.MakeDir("sub");
  {
    CurrentDirectory here(sub);
    EXPECT_EQ(GetCurrentDirectory(), sub);
  }
  CurrentDirectory root("/");
  EXPECT_EQ(GetCurrentDirectory(), "/");
}

TEST(CurrentDirectoryPath, GivesPathsLongerThanAnyFixedBuffer) {
  std::string top;
  {
    TempDir temp;
    // Copied out because the check after the block runs when temp is already gone.
    top = temp.path();
    // About 6,000 bytes, more than PATH_MAX, made one level at a time since
    // no single path to it may be that long.
    CurrentDirectory start(temp.path());
    std::string expected = temp.path();
    const std::string level(200, 'L');
    for (int i = 0; i < 30; ++i) {
      ASSERT_EQ(mkdir(level.c_str(), 0755), 0);
      ASSERT_TRUE(SetCurrentDirectory(level));
      expected += "/" + level;
    }
    // The levels add 30 * 201 = 6030 bytes; fewer or shorter ones could slip under this bound and
    // prove nothing.
    EXPECT_GT(expected.size(), 4096u);
    EXPECT_EQ(GetCurrentDirectory(), expected);
  }
  struct stat st {};
  EXPECT_NE(lstat(top.c_str(), &st), 0) << "the deep test tree was left";
}

TEST(CurrentDirectoryPath, IsDotWhenTheDirectoryWasRemoved) {
  TempDir temp;
  const std::string gone = temp.MakeDir("gone");
  CurrentDirectory here(gone);
  // Linux lets an empty directory be removed while a process stands in it, which leaves that
  // process without a path to report.
  ASSERT_EQ(rmdir(gone.c_str()), 0);
  EXPECT_EQ(GetCurrentDirectory(), ".");
  // The way back up still works.
  EXPECT_TRUE(SetCurrentDirectory(".."));
  EXPECT_EQ(GetCurrentDirectory(), temp.path());
}

TEST(SetCurrentDirectory, ChangesToAnExistingDirectory) {
  TempDir temp;
  const std::string sub = temp.MakeDir("with space \xC3\xA9");
  CurrentDirectory guard(temp.path());
  EXPECT_TRUE(SetCurrentDirectory("with space \xC3\xA9"));
  EXPECT_EQ(GetCurrentDirectory(), sub);
  EXPECT_TRUE(SetCurrentDirectory(".."));
  EXPECT_EQ(GetCurrentDirectory(), temp.path());
}

TEST(SetCurrentDirectory, FailsAndStaysWhereItWas) {
  TempDir temp;
  const std::string file = temp.Write("file.bmp", "x");
  CurrentDirectory guard(temp.path());
  for (const std::string& target :
       {temp.Join("missing"), file, std::string(), std::string(5000, 'x')}) {
    // The message is cut to 60 characters because one target is 5000 long.
    EXPECT_FALSE(SetCurrentDirectory(target)) << target.substr(0, 60);
    EXPECT_EQ(GetCurrentDirectory(), temp.path());
  }
}

}  // namespace
}  // namespace morvane::platform
