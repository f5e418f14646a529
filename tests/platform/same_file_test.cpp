#include "platform/same_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "support/temp_dir.hpp"

namespace morvane::platform {
namespace {

using testing::TempDir;

// Names of one file through links, and names of different files: only the
// device and inode decide, never the names' spelling or the content.
TEST(SameFileTest, TellsOneFileFromAnother) {
  TempDir dir;
  const std::string a = dir.Write("a.bmp", "same content");
  const std::string b = dir.Write("b.bmp", "same content");
  ASSERT_EQ(link(a.c_str(), dir.Join("hard.bmp").c_str()), 0);
  ASSERT_EQ(symlink("a.bmp", dir.Join("soft.bmp").c_str()), 0);
  ASSERT_EQ(symlink("gone.bmp", dir.Join("dangling.bmp").c_str()), 0);
  dir.MakeDir("sub");
  const struct {
    std::string first;
    std::string second;
    bool same;
  } kCases[] = {
      {a, a, true},
      {a, dir.Join("./a.bmp"), true},
      {a, dir.Join("sub/../a.bmp"), true},
      {a, dir.Join("hard.bmp"), true},
      {dir.Join("soft.bmp"), a, true},
      {a, b, false},
      {a, dir.Join("missing.bmp"), false},
      {dir.Join("missing.bmp"), dir.Join("missing.bmp"), false},
      {dir.Join("dangling.bmp"), dir.Join("dangling.bmp"), false},
  };
  for (const auto& c : kCases) {
    // A name that cannot be examined is no file, not even the same as
    // itself.
    const std::optional<FileId> first = ExamineFileId(c.first);
    EXPECT_EQ(first && *first == ExamineFileId(c.second), c.same)
        << c.first << " and " << c.second;
  }
  EXPECT_EQ(ExamineFileId(dir.Join("soft.bmp")), ExamineFileId(a));
  EXPECT_NE(ExamineFileId(a), ExamineFileId(b));
  EXPECT_EQ(ExamineFileId(dir.Join("missing.bmp")), std::nullopt);
}

}  // namespace
}  // namespace morvane::platform
