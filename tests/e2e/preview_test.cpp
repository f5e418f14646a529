// The preview beside the list in a wide terminal, through the real binary in
// a pseudo-terminal: the picture read back from its braille cells, the
// preview following the bar and the terminal's size, and a rejection.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/session_checks.hpp"
#include "gtest/gtest.h"

namespace morvane::testing {
namespace {

// The area starts at column 82; at 160 x 50 the picture is halved: 64 x 24
// cells, the caption on row 25.
constexpr int kFirstColumn = 82;
constexpr int kPictureColumns = 64;
constexpr int kPictureRows = 24;
// PC black on light grey: ANSI 0 on 7. Light red is ANSI bright red, 9.
constexpr int kInkColour = kPcColourIn256[0];
constexpr int kPaperColour = kPcColourIn256[7];
constexpr int kRejectionColour = kPcColourIn256[12];  // light red

constexpr std::string_view kRejection =
    "The source file is not 256x192 monochrome.";

// A dot grid: the picture halved, a dot set when any of its 2 x 2 pixels
// is ink.
using Dots = std::vector<std::vector<bool>>;

// The halved picture of a bitmap, from the screen file its conversion
// writes.
Dots ExpectedDots(const std::string& bitmap) {
  const std::string screen = ExpectedScreenFile(bitmap);
  Dots dots(96, std::vector<bool>(128, false));
  for (int y = 0; y < 192; ++y) {
    const std::size_t line = static_cast<std::size_t>(
        (y % 8) * 256 + ((y / 8) % 8) * 32 + (y / 64) * 2048);
    for (int x = 0; x < 256; ++x) {
      const auto byte = static_cast<unsigned char>(
          screen[line + static_cast<std::size_t>(x / 8)]);
      if ((byte >> (7 - x % 8)) & 1) dots[y / 2][x / 2] = true;
    }
  }
  return dots;
}

// The braille cells of the preview read back into dots; a cell that holds
// no braille character is reported in `problem`.
Dots ShownDots(const PtySession& session, std::string& problem) {
  // Dot bits by row and column of a cell.
  constexpr unsigned kBits[4][2] = {
      {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  Dots dots(96, std::vector<bool>(128, false));
  for (int cy = 0; cy < kPictureRows; ++cy) {
    for (int cx = 0; cx < kPictureColumns; ++cx) {
      const PtyCell cell = session.CellAt(kFirstColumn + cx, 1 + cy);
      const std::string& t = cell.text;
      // U+2800-U+28FF is E2 A0 80 to E2 A3 BF in UTF-8.
      if (t.size() != 3 || static_cast<unsigned char>(t[0]) != 0xE2 ||
          (static_cast<unsigned char>(t[1]) & 0xFC) != 0xA0) {
        if (problem.empty()) {
          problem = "cell " + std::to_string(kFirstColumn + cx) + "," +
                    std::to_string(1 + cy) + " holds \"" + t + "\"";
        }
        continue;
      }
      if (cell.foreground != kInkColour || cell.background != kPaperColour) {
        if (problem.empty()) {
          problem = "cell " + std::to_string(kFirstColumn + cx) + "," +
                    std::to_string(1 + cy) + " has colours " +
                    std::to_string(cell.foreground) + " on " +
                    std::to_string(cell.background);
        }
      }
      const unsigned bits = ((static_cast<unsigned char>(t[1]) & 0x03) << 6) |
                            (static_cast<unsigned char>(t[2]) & 0x3F);
      for (int dy = 0; dy < 4; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          dots[cy * 4 + dy][cx * 2 + dx] = (bits & kBits[dy][dx]) != 0;
        }
      }
    }
  }
  return dots;
}

// The first dot where the preview differs from the bitmap, or "".
std::string PreviewDifference(const PtySession& session,
                              const std::string& bitmap) {
  std::string problem;
  const Dots shown = ShownDots(session, problem);
  if (!problem.empty()) return problem;
  const Dots expected = ExpectedDots(bitmap);
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 128; ++x) {
      if (shown[y][x] != expected[y][x]) {
        return "dot " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return "";
}

// Whether every cell right of the 80 columns is blank.
bool SideAreaBlank(const PtySession& session) {
  for (int row = 1; row <= session.Rows(); ++row) {
    const std::string text = session.RowText(row);
    // Cells are one byte each from column 81 on when they are spaces.
    std::size_t column = 0;
    std::size_t at = 0;
    while (at < text.size() && column < 80) {
      const auto lead = static_cast<unsigned char>(text[at]);
      at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      ++column;
    }
    if (text.find_first_not_of(' ', at) != std::string::npos) return false;
  }
  return true;
}

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.MakeDir("sub");
    dir_.Write("sub/x.bmp", "");
    dir_.Write("A.BMP", a_);
    dir_.Write("B.BMP", b_);
    dir_.Write("C.BMP", std::string(100, 'x'));
  }

  // The list: "..", "sub", A.BMP, B.BMP, C.BMP; the bar starts on "..".
  void StartAndGoToA(PtySession& session) {
    ASSERT_TRUE(Shows(session, "C.BMP"));
    session.Send(kKeyDown);
    session.Send(kKeyDown);
    ASSERT_TRUE(Shows(session, "1:2  Windows bitmap, 40-byte header"));
  }

  TempDir dir_;
  const std::string a_ = MakeSampleBitmap(1);
  const std::string b_ = MakeSampleBitmap(77);
};

TEST_F(PreviewTest, ThePictureMatchesItsPixelsAndFollowsTheBar) {
  PtySession session(ProgramIn(dir_.path(), 160, 50));
  StartAndGoToA(session);
  EXPECT_EQ(PreviewDifference(session, a_), "") << session.ScreenText();
  EXPECT_EQ(session.RowText(25).substr(session.RowText(25).find("1:2")),
            "1:2  Windows bitmap, 40-byte header, bottom-up" +
                std::string(160 - 81 - 46, ' '));
  // Column 81 stays blank.
  for (int row = 1; row <= 50; ++row) {
    EXPECT_EQ(session.CellAt(81, row).text, " ") << row;
  }

  // The list answers first: the bar's new row is sent before the picture.
  const std::size_t before = session.BytesReceived();
  session.Send(kKeyDown);
  ASSERT_TRUE(session.WaitFor([&] {
    return PreviewDifference(session, b_).empty();
  })) << PreviewDifference(session, b_);
  ASSERT_TRUE(session.WaitQuiet());
  const std::string update = session.Output().substr(before);
  const std::size_t bar = update.find("B.BMP");
  const std::size_t braille = update.find("\xE2\xA0");
  ASSERT_NE(bar, std::string::npos);
  ASSERT_NE(braille, std::string::npos);
  EXPECT_LT(bar, braille);

  // A key the list ignores sends nothing, preview and all.
  const std::size_t settled = session.BytesReceived();
  session.Send("x");
  ASSERT_TRUE(session.WaitQuiet(std::chrono::milliseconds{300}));
  EXPECT_EQ(session.BytesReceived(), settled);

  session.Send(kKeyUp);
  ASSERT_TRUE(session.WaitFor([&] {
    return PreviewDifference(session, a_).empty();
  })) << PreviewDifference(session, a_);
  QuitNormally(session);
}

TEST_F(PreviewTest, ARejectedFileShowsTheRejectionInItsColour) {
  PtySession session(ProgramIn(dir_.path(), 160, 50));
  StartAndGoToA(session);
  session.Send(kKeyDown);
  session.Send(kKeyDown);
  ASSERT_TRUE(Shows(session, "(0 whole 6206-byte records)"));
  EXPECT_EQ(
      session.RowText(1).substr(session.RowText(1).find("The source")),
      std::string(kRejection) + std::string(160 - 81 - kRejection.size(), ' '));
  EXPECT_EQ(session.CellAt(kFirstColumn, 1).foreground, kRejectionColour);
  EXPECT_EQ(session.CellAt(kFirstColumn, 2).foreground, kRejectionColour);
  // Nothing of the picture is left.
  for (int row = 3; row <= 50; ++row) {
    EXPECT_EQ(session.CellAt(kFirstColumn + 10, row).text, " ") << row;
  }
  // A directory: the number of .bmp files in it.
  session.Send(kKeyHome);
  session.Send(kKeyDown);
  ASSERT_TRUE(Shows(session, "1 .bmp file"));
  QuitNormally(session);
}

// The preview follows the terminal's size and leaves no cell behind when
// the terminal narrows.
TEST_F(PreviewTest, ItGoesAwayInANarrowTerminalAndComesBackInAWideOne) {
  PtySession session(ProgramIn(dir_.path(), 160, 50));
  StartAndGoToA(session);
  // A storm of resizes, wider and narrower, ending below 113 columns.
  for (const int columns : {150, 120, 209, 113, 112, 180, 90, 170}) {
    session.Resize(columns, 50);
  }
  session.Resize(100, 50);
  ASSERT_TRUE(session.WaitFor([&] { return SideAreaBlank(session); }))
      << session.ScreenText();
  ASSERT_TRUE(session.WaitQuiet());
  EXPECT_TRUE(SideAreaBlank(session)) << session.ScreenText();
  // The list is still there and still works.
  EXPECT_NE(session.ScreenText().find("A.BMP"), std::string::npos);
  session.Send(kKeyDown);
  ASSERT_TRUE(session.WaitQuiet());
  EXPECT_TRUE(SideAreaBlank(session)) << session.ScreenText();

  // Back to 160 columns: the entry under the bar (now B.BMP) is shown
  // without a key.
  session.Resize(160, 50);
  ASSERT_TRUE(session.WaitFor([&] {
    return PreviewDifference(session, b_).empty();
  })) << PreviewDifference(session, b_)
      << "\n"
      << session.ScreenText();
  QuitNormally(session);
}

// The preview once told the listed directory by its path, asked for each
// time the program went idle. Deeper than 4,096 bytes the C library walks
// up the parents to find that path, thousands of system calls for every
// key; and where a directory above cannot be read (a home directory of mode
// 0711, say) there is no path at all, so every deep directory looked the
// same: coming back up onto ".." kept the count of the directory left. The
// preview now knows the listed directory as the list does.
TEST(PreviewDeepTest, EachDirectoryIsToldApartWithoutItsPath) {
  TempDir dir;
  dir.MakeDir("closed");
  std::string start = dir.Join("closed");
  std::vector<std::string> levels;
  // Levels of 240-byte names until the next one would pass 3,900 bytes.
  for (int level = 10; start.size() + 1 + 240 < 3900; ++level) {
    levels.push_back("level" + std::to_string(level) + "_" +
                     std::string(232, 'x'));
    start += "/" + levels.back();
  }
  const std::string inner = "inner_" + std::string(240, 'z');
  {
    auto held = std::make_unique<DirFd>(AT_FDCWD, dir.Join("closed"));
    for (const std::string& name : levels) {
      ASSERT_EQ(mkdirat(held->get(), name.c_str(), 0755), 0) << name;
      held = std::make_unique<DirFd>(held->get(), name);
    }
    // start: one bitmap; inner: two, and "sub" with one.
    WriteAt(held->get(), "s.bmp", "");
    ASSERT_EQ(mkdirat(held->get(), inner.c_str(), 0755), 0);
    const DirFd inner_fd(held->get(), inner);
    WriteAt(inner_fd.get(), "a.bmp", "");
    WriteAt(inner_fd.get(), "b.bmp", "");
    ASSERT_EQ(mkdirat(inner_fd.get(), "sub", 0755), 0);
    const DirFd sub_fd(inner_fd.get(), "sub");
    WriteAt(sub_fd.get(), "c.bmp", "");
  }
  ASSERT_LT(start.size(), 4000u);
  ASSERT_GT(start.size() + 1 + inner.size(), 4096u);
  dir.GiveTo(kNobodyUid, kNobodyGid);
  if (const std::string why = WhyNobodyCannotRunIn(start); !why.empty()) {
    GTEST_SKIP() << why;
  }
  // Searchable, not readable: no path can be found below it.
  ASSERT_EQ(chmod(dir.Join("closed").c_str(), 0111), 0);

  PtyOptions options = ProgramAsNobodyIn(start);
  options.columns = 160;
  options.rows = 50;
  PtySession session(options);
  // The side area's first row, from column 81, without its trailing blanks.
  const auto side_text = [&] {
    std::string text =
        session.RowText(1).substr(session.RowText(1).find("\u2557") + 3);
    return text.erase(text.find_last_not_of(' ') + 1);
  };
  // "..", inner, s.bmp.
  ASSERT_TRUE(Shows(session, "s.bmp"));
  session.Send(kKeyDown);
  session.Send(kKeyEnter);
  // In inner: "..", sub, a.bmp, b.bmp; ".." is start, with one bitmap.
  ASSERT_TRUE(Shows(session, "b.bmp"));
  EXPECT_EQ(side_text(), " 1 .bmp file");
  session.Send(kKeyDown);
  session.Send(kKeyEnter);
  // In sub: ".." is inner, with two.
  ASSERT_TRUE(Shows(session, "c.bmp"));
  EXPECT_EQ(side_text(), " 2 .bmp files");
  // Off ".." and back, then up onto ".." of inner: start's count again.
  session.Send(kKeyDown);
  ASSERT_TRUE(Shows(session, "(0 whole 6206-byte records)"));
  session.Send(kKeyUp);
  ASSERT_TRUE(Shows(session, "2 .bmp files"));
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "b.bmp"));
  EXPECT_EQ(side_text(), " 1 .bmp file");
  QuitNormally(session);
}

// Names that must never make the preview wait or read much: a sparse file
// of 10 GB, a FIFO nobody writes to and a link to a device, all named as
// bitmaps. Each gets its message and the list keeps answering.
TEST(PreviewBadInputTest, NothingWaitsAndEachGetsItsMessage) {
  TempDir dir;
  {
    const std::string huge = dir.Write("huge.bmp", "");
    ASSERT_EQ(truncate(huge.c_str(), 10LL * 1024 * 1024 * 1024), 0);
  }
  ASSERT_EQ(mkfifo(dir.Join("x.bmp").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.Join("z.bmp").c_str()), 0);
  PtySession session(ProgramIn(dir.path(), 160, 50));
  ASSERT_TRUE(Shows(session, "z.bmp"));
  // "..", huge.bmp, x.bmp, z.bmp.
  session.Send(kKeyDown);
  ASSERT_TRUE(Shows(session, "It is 10737418240 bytes long"));
  EXPECT_EQ(session.CellAt(kFirstColumn, 1).foreground, kRejectionColour);
  session.Send(kKeyDown);
  ASSERT_TRUE(Shows(session, "It is a named pipe (FIFO), not a regular"));
  EXPECT_NE(session.RowText(1).find(kRejection), std::string::npos);
  EXPECT_EQ(session.CellAt(kFirstColumn, 2).foreground, kRejectionColour);
  session.Send(kKeyDown);
  ASSERT_TRUE(Shows(session, "It is a device, not a regular file"));
  session.Send(kKeyUp);
  ASSERT_TRUE(Shows(session, "It is a named pipe (FIFO), not a regular"));
  QuitNormally(session);
}

}  // namespace
}  // namespace morvane::testing
