// Sizes beyond what a 16-bit count or a 255-character path holds, end to
// end: a directory of 200,000 files, and a working directory whose path is
// about 3,000 bytes long, through the real binary in a pseudo-terminal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/session_checks.hpp"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace morvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Reading and drawing 200,000 entries takes a while under the sanitizers.
constexpr std::chrono::milliseconds kBigTimeout{120'000};

// The 25-row layout: list rows 4-19, 16 of them.
constexpr int kFirstListRow = 4;
constexpr int kLastListRow = 19;
constexpr int kListRows = kLastListRow - kFirstListRow + 1;

// The bar's background (PC cyan 3) and the marked rows' foreground (PC
// yellow 14), as the harness's terminal type shows them.
constexpr int kBarBackground = kPcColourIn256[3];      // cyan
constexpr int kMarkedForeground = kPcColourIn256[14];  // yellow

void ExpectFrameIntact(const PtySession& session) {
  EXPECT_THAT(session.RowText(1), StartsWith("╔═══"));
  EXPECT_THAT(session.RowText(kLastListRow + 1), StartsWith("╚═══"));
  for (int row = kFirstListRow; row <= kLastListRow; ++row) {
    for (int column : {1, 50, 61, 72, 80}) {
      EXPECT_EQ(session.CellAt(column, row).text,
                column == 1 || column == 80 ? "║" : "│")
          << "column " << column << " row " << row;
    }
  }
}

// 200,000 files: more than a 16-bit count holds, three times over.
constexpr int kManyFiles = 200'000;

std::string ManyFileName(int index) {
  char name[24];
  std::snprintf(name, sizeof name, "f%06d.bmp", index);
  return name;
}

// The row that entry `entry` (1 is "..", 2 the first file) shows as.
std::string ManyEntryRowStart(int entry) {
  return "║ " + (entry == 1 ? std::string("..") : ManyFileName(entry - 2)) +
         " ";
}

// Every row of the page that starts with entry `top`, with the bar on entry
// `cursor`.
void ExpectPage(const PtySession& session, int top, int cursor) {
  for (int row = kFirstListRow; row <= kLastListRow; ++row) {
    const int entry = top + row - kFirstListRow;
    EXPECT_THAT(session.RowText(row), StartsWith(ManyEntryRowStart(entry)))
        << "row " << row;
    EXPECT_EQ(session.CellAt(3, row).background == kBarBackground,
              entry == cursor)
        << "row " << row;
  }
  ExpectFrameIntact(session);
}

TEST(ScaleTest, TwoHundredThousandFilesListScrollAndMark) {
  TempDir dir;
  {
    const DirFd dir_fd(AT_FDCWD, dir.path());
    for (int i = 0; i < kManyFiles; ++i)
      WriteAt(dir_fd.get(), ManyFileName(i), {});
  }
  const int entries = kManyFiles + 1;  // and ".."
  PtySession session(ProgramIn(dir.path()));
  ASSERT_TRUE(Shows(session, "Selected : 0", kBigTimeout));
  EXPECT_THAT(
      session.RowText(2),
      HasSubstr("Items : " + std::to_string(entries) + "  Selected : 0"));
  ExpectPage(session, 1, 1);

  // End: the last entry on the last row, under the bar.
  session.Send(kKeyEnd);
  ASSERT_TRUE(Shows(session, ManyFileName(kManyFiles - 1), kBigTimeout));
  ExpectPage(session, entries - kListRows + 1, entries);

  // PgUp from the last entry: the bar goes up a page less one, to the top
  // row, and the page stays; again, and the page before comes.
  session.Send(kKeyPageUp);
  ASSERT_TRUE(session.WaitFor([&] {
    return session.CellAt(3, kFirstListRow).background == kBarBackground;
  })) << session.ScreenText();
  ASSERT_TRUE(session.WaitQuiet());
  ExpectPage(session, entries - kListRows + 1, entries - kListRows + 1);
  session.Send(kKeyPageUp);
  const int second_top = entries - 2 * (kListRows - 1);
  ASSERT_TRUE(Shows(session, ManyFileName(second_top - 2)));
  ExpectPage(session, second_top, second_top);

  session.Send(kKeyHome);
  ASSERT_TRUE(Shows(session, ManyFileName(0)));
  ExpectPage(session, 1, 1);

  // "+" marks every file, and no directory.
  session.Send("+");
  ASSERT_TRUE(
      Shows(session, "Selected : " + std::to_string(kManyFiles), kBigTimeout));
  EXPECT_THAT(session.RowText(2),
              HasSubstr("Items : " + std::to_string(entries) +
                        "  Selected : " + std::to_string(kManyFiles)));
  EXPECT_NE(session.CellAt(3, kFirstListRow).foreground, kMarkedForeground);
  for (int row = kFirstListRow + 1; row <= kLastListRow; ++row) {
    EXPECT_EQ(session.CellAt(3, row).foreground, kMarkedForeground) << row;
  }
  session.Send(kKeyEnd);
  ASSERT_TRUE(Shows(session, ManyFileName(kManyFiles - 1), kBigTimeout));
  EXPECT_EQ(session.CellAt(3, kLastListRow).foreground, kMarkedForeground);
  EXPECT_THAT(session.RowText(2),
              HasSubstr("Selected : " + std::to_string(kManyFiles)));

  // Esc drops the marks and asks whether to quit; nothing was converted.
  QuitNormally(session, kBigTimeout);
  EXPECT_EQ(dir.Names().size(), static_cast<std::size_t>(kManyFiles));
}

// A working directory about 3,000 bytes deep (PATH_MAX is 4,096): twelve
// levels of 240-byte names and a last one. The list, a conversion there and
// the way up all work.
TEST(ScaleTest, PathOfThreeThousandBytesListsAndConverts) {
  TempDir dir;
  std::string deep = dir.path();
  const std::string last_name = "deepest_" + std::string(100, 'y');
  const std::string bitmap = MakeSampleBitmap(42);
  {
    std::vector<std::string> names;
    for (int level = 1; level <= 12; ++level) {
      char prefix[16];
      std::snprintf(prefix, sizeof prefix, "level%02d_", level);
      names.push_back(prefix + std::string(232, 'x'));
    }
    names.push_back(last_name);
    // Each level is made and opened relative to the one above it.
    auto held = std::make_unique<DirFd>(AT_FDCWD, dir.path());
    for (const std::string& name : names) {
      ASSERT_EQ(mkdirat(held->get(), name.c_str(), 0755), 0) << name;
      held = std::make_unique<DirFd>(held->get(), name);
      deep += "/" + name;
    }
    WriteAt(held->get(), "A.BMP", bitmap);
    WriteAt(held->get(), "B.BMP", MakeSampleBitmap(43));
  }
  ASSERT_GT(deep.size(), 3000u);
  ASSERT_LT(deep.size() + 1 + 5, 4096u);

  PtySession session(ProgramIn(deep));
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  EXPECT_THAT(session.RowText(2), HasSubstr("Items : 3 "));
  EXPECT_THAT(session.RowText(4), StartsWith("║ ..   "));
  EXPECT_THAT(session.RowText(5), StartsWith("║ A.BMP   "));
  EXPECT_THAT(session.RowText(6), StartsWith("║ B.BMP   "));
  ExpectFrameIntact(session);

  session.Send(kKeyDown);
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Succesfully completed."));
  EXPECT_THAT(session.RowText(21), StartsWith("File : A.BMP "));
  EXPECT_THAT(session.RowText(23), StartsWith("Saving : A.scr "));
  EXPECT_EQ(ReadFile(deep + "/A.scr"), ExpectedScreenFile(bitmap));

  // Up one level: the deepest directory is listed, its name cut to the
  // column.
  session.Send(kKeyHome);
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Items : 2 "));
  EXPECT_THAT(session.RowText(5),
              StartsWith("║ " + last_name.substr(0, 47) + "│► SUBDIR ◄│"));
  QuitNormally(session, kBigTimeout);
  EXPECT_THAT(session.ScreenText(), Not(HasSubstr("File not found")));
}

}  // namespace
}  // namespace morvane::testing
