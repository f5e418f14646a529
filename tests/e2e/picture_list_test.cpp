// The list with --colour and --mono, end to end: the real binary in a
// pseudo-terminal read by libvterm, on pictures ImageMagick makes. The list
// shows every picture the conversions read, counts them, converts each as
// the command line does, rejects a bad one in red and goes on, and the
// preview shows each as it will be converted.
#include <string>
#include <vector>

#include "e2e/session_checks.hpp"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "support/child_process.hpp"
#include "support/picture_fixtures.hpp"

namespace morvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Light red, the rejection's colour, is ANSI bright red.
constexpr int kRejectionColour = kPcColourIn256[12];  // light red
constexpr int kScreenFileSize = 6912;

PtyOptions ProgramWith(const std::string& directory,
                       std::vector<std::string> args, int columns = 80,
                       int rows = 25) {
  PtyOptions options = ProgramIn(directory, columns, rows);
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  return options;
}

// The screen file the command line makes of `picture` with `args`: the
// list must make the same.
std::string CommandLineScreen(const TempDir& dir, const std::string& picture,
                              const std::vector<std::string>& args) {
  const std::string copy = dir.Join("reference-" + picture);
  RunTool("cp " + Quoted(dir.Join(picture)) + " " + Quoted(copy));
  std::string command = std::string("'") + MORVANE_BINARY + "' --quiet";
  for (const std::string& arg : args) command += " " + arg;
  RunTool(command + " " + Quoted(copy));
  const std::string scr = copy.substr(0, copy.rfind('.')) + ".scr";
  const std::string screen = ReadFile(scr);
  RunTool("rm -f " + Quoted(copy) + " " + Quoted(scr));
  return screen;
}

class PictureListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveImageMagick()) GTEST_SKIP() << kNoImageMagick;
    ASSERT_NE(MakeWithConvert(dir_, "rose: -resize 320x240", "photo.JPG"), "");
    ASSERT_NE(MakeWithConvert(dir_, "logo: -resize 200x150", "logo.png"), "");
    ASSERT_NE(MakeWithConvert(dir_, "granite: -resize 64x48", "stone.gif"), "");
    ASSERT_NE(MakeWithConvert(dir_, "-size 40x30 gradient:", "sky.jpeg"), "");
    dir_.Write("mono.bmp", MakeSampleBitmap(3));
    dir_.Write("notes.txt", "not a picture");
    dir_.Write("scan.tiff", "not listed");
    dir_.MakeDir("more");
    dir_.Write("more/a.png", "x");
    dir_.Write("more/b.Gif", "x");
    dir_.Write("more/c.txt", "x");
  }

  TempDir dir_;
};

// --colour lists the pictures of every kind, any case, and not the other
// files; without it the same directory lists the bitmap alone.
TEST_F(PictureListTest, ColourListsEveryPictureAndCountsThem) {
  {
    PtySession session(ProgramWith(dir_.path(), {"--colour"}));
    ASSERT_TRUE(Shows(session, "Items : 7 "));
    const std::vector<std::string> rows = {"..",       "more",      "logo.png",
                                           "mono.bmp", "photo.JPG", "sky.jpeg",
                                           "stone.gif"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_THAT(session.RowText(4 + static_cast<int>(i)),
                  StartsWith("\u2551 " + rows[i] + " "))
          << i;
    }
    EXPECT_THAT(session.RowText(11), StartsWith("\u2551    "));
    QuitNormally(session);
  }
  PtySession session(ProgramIn(dir_.path(), 80, 25));
  ASSERT_TRUE(Shows(session, "Items : 3 "));
  EXPECT_THAT(session.RowText(6), StartsWith("\u2551 mono.bmp "));
  EXPECT_THAT(session.RowText(7), StartsWith("\u2551    "));
  QuitNormally(session);
}

// A PNG and a JPEG marked and converted in the list: each gets the very
// screen the command line gives it, and the window says so.
TEST_F(PictureListTest, ColourConvertsAPngAndAJpeg) {
  const std::string logo = CommandLineScreen(dir_, "logo.png", {"--colour"});
  const std::string photo = CommandLineScreen(dir_, "photo.JPG", {"--colour"});
  ASSERT_EQ(logo.size(), std::size_t{kScreenFileSize});
  ASSERT_EQ(photo.size(), std::size_t{kScreenFileSize});

  PtySession session(ProgramWith(dir_.path(), {"--colour"}));
  ASSERT_TRUE(Shows(session, "logo.png"));
  session.Send(kKeyDown);
  session.Send(kKeyDown);
  session.Send(kKeyInsert);  // logo.png
  session.Send(kKeyDown);    // mono.bmp
  session.Send(kKeyInsert);  // photo.JPG
  ASSERT_TRUE(Shows(session, "Selected : 2"));
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  EXPECT_THAT(session.RowText(21), StartsWith("File : photo.JPG "));
  EXPECT_THAT(session.RowText(22), StartsWith("Converting "));
  EXPECT_THAT(session.RowText(23), StartsWith("Saving : photo.scr "));
  EXPECT_THAT(session.RowText(24), StartsWith("Succesfully completed. "));
  EXPECT_TRUE(ReadFile(dir_.Join("logo.scr")) == logo);
  EXPECT_TRUE(ReadFile(dir_.Join("photo.scr")) == photo);
  QuitNormally(session);
}

// --mono with --attributes in the list: the 6912-byte screen with that
// byte, as on the command line.
TEST_F(PictureListTest, MonoConvertsWithTheAttributeByte) {
  const std::vector<std::string> args = {"--mono", "--attributes=0x0F"};
  const std::string expected = CommandLineScreen(dir_, "stone.gif", args);
  ASSERT_EQ(expected.size(), std::size_t{kScreenFileSize});
  EXPECT_EQ(expected.substr(6144), std::string(768, '\x0F'));
  PtySession session(ProgramWith(dir_.path(), args));
  ASSERT_TRUE(Shows(session, "stone.gif"));
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Succesfully completed."));
  EXPECT_TRUE(ReadFile(dir_.Join("stone.scr")) == expected);
  QuitNormally(session);
}

// A file that is no picture gets the red rejection with the reader's
// reason and "Press any key."; the marked files after it are converted.
TEST_F(PictureListTest, ABadPictureIsRejectedInRedAndTheOthersGoOn) {
  dir_.Write("broken.png", "\x89PNG\r\n\x1A\n but nothing more");
  PtySession session(ProgramWith(dir_.path(), {"--colour"}));
  ASSERT_TRUE(Shows(session, "Items : 8 "));
  session.Send("+");
  ASSERT_TRUE(Shows(session, "Selected : 6"));
  session.Send(kKeyEnd);
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Press any key."));
  EXPECT_THAT(session.RowText(21), StartsWith("File : broken.png "));
  EXPECT_THAT(session.RowText(22),
              StartsWith("Damaged PNG: no header chunk first. "));
  EXPECT_EQ(session.CellAt(1, 22).foreground, kRejectionColour);
  EXPECT_THAT(session.RowText(23), StartsWith("Press any key. "));
  EXPECT_NE(session.CellAt(1, 23).foreground, kRejectionColour);
  session.Send(" ");
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  EXPECT_THAT(session.RowText(21), StartsWith("File : stone.gif "));
  for (const char* name : {"logo", "mono", "photo", "sky", "stone"}) {
    EXPECT_EQ(ReadFile(dir_.Join(std::string(name) + ".scr")).size(),
              std::size_t{kScreenFileSize})
        << name;
  }
  EXPECT_THAT(dir_.Names(), ::testing::Not(::testing::Contains("broken.scr")));
  QuitNormally(session);
}

// --colour=exact refuses a picture that breaks the rules in the window too:
// the count of cells in red, the first of them with how many more.
TEST_F(PictureListTest, ExactRefusesAPictureThatBreaksTheRules) {
  const std::string pixels = RawRgb(256, 192, [](int x, int y) {
    if (y < 8 && x < 24) return SpectrumColour(x % 3 + 1, false);
    return SpectrumColour(7, false);
  });
  ASSERT_NE(PictureFile(dir_, 256, 192, pixels, "art.png"), "");
  PtySession session(ProgramWith(dir_.path(), {"--colour=exact"}));
  ASSERT_TRUE(Shows(session, "art.png"));
  session.Send(kKeyDown);
  session.Send(kKeyDown);
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Press any key."));
  EXPECT_THAT(session.RowText(21), StartsWith("File : art.png "));
  EXPECT_THAT(session.RowText(22),
              StartsWith("Not a screen as it is: 3 cells break the "
                         "Spectrum's rules. "));
  EXPECT_EQ(session.CellAt(1, 22).foreground, kRejectionColour);
  EXPECT_THAT(session.RowText(23),
              StartsWith("Cell 0,0 (x 0-7, y 0-7): 3 colours, and 2 more. "));
  EXPECT_THAT(session.RowText(24), StartsWith("Press any key. "));
  session.Send(" ");
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  EXPECT_THAT(dir_.Names(), ::testing::Not(::testing::Contains("art.scr")));
  QuitNormally(session);
}

// In a wide terminal the preview shows the picture as --colour converts it
// (its ink dots, for now) with its form, a bad picture's reason, and a
// directory's count of pictures.
TEST_F(PictureListTest, ThePreviewShowsEachPictureAsItWillBeConverted) {
  const std::string screen = CommandLineScreen(dir_, "logo.png", {"--colour"});
  ASSERT_EQ(screen.size(), std::size_t{kScreenFileSize});
  dir_.Write("words.gif", "these are words");
  PtySession session(ProgramWith(dir_.path(), {"--colour"}, 160, 50));
  ASSERT_TRUE(Shows(session, "logo.png"));
  session.Send(kKeyDown);
  ASSERT_TRUE(Shows(session, "2 pictures"));
  session.Send(kKeyDown);
  ASSERT_TRUE(Shows(session, "1:2  PNG, in colour"));
  // The halved picture's dots, read back from the braille cells: a dot is
  // set when any of its 2 x 2 pixels is ink.
  constexpr unsigned kBits[4][2] = {
      {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  int differences = 0;
  for (int cy = 0; cy < 24; ++cy) {
    for (int cx = 0; cx < 64; ++cx) {
      const std::string text = session.CellAt(82 + cx, 1 + cy).text;
      // A blank is a cell of ink alone or paper alone, in its one colour.
      const bool blank = text.size() == 1 && text[0] == ' ';
      ASSERT_TRUE(blank || text.size() == 3u) << cx << "," << cy;
      const unsigned bits =
          blank ? 0
                : ((static_cast<unsigned char>(text[1]) & 0x03) << 6) |
                      (static_cast<unsigned char>(text[2]) & 0x3F);
      int ink_dots = 0;
      for (int dy = 0; dy < 4; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          bool ink = false;
          for (int py = 0; py < 2; ++py) {
            for (int px = 0; px < 2; ++px) {
              const int x = (cx * 2 + dx) * 2 + px;
              const int y = (cy * 4 + dy) * 2 + py;
              const std::size_t line = static_cast<std::size_t>(
                  (y % 8) * 256 + ((y / 8) % 8) * 32 + (y / 64) * 2048);
              const auto byte = static_cast<unsigned char>(
                  screen[line + static_cast<std::size_t>(x / 8)]);
              ink = ink || ((byte >> (7 - x % 8)) & 1);
            }
          }
          if (ink) ++ink_dots;
          if (!blank && ((bits & kBits[dy][dx]) != 0) != ink) ++differences;
        }
      }
      if (blank && ink_dots != 0 && ink_dots != 8) ++differences;
    }
  }
  EXPECT_EQ(differences, 0);
  session.Send(kKeyEnd);
  ASSERT_TRUE(Shows(session, "Not a PNG, GIF, JPEG or BMP picture."));
  EXPECT_EQ(session.CellAt(82, 1).foreground, kRejectionColour);
  QuitNormally(session);
}

// Two marked pictures that give one screen: the second is refused in the
// window, naming the first, whose screen stays.
TEST_F(PictureListTest, TwoPicturesOfOneScreenAreNotBothWritten) {
  ASSERT_NE(MakeWithConvert(dir_, "wizard: -resize 60x80", "logo.jpg"), "");
  const std::string logo = CommandLineScreen(dir_, "logo.jpg", {"--colour"});
  PtySession session(ProgramWith(dir_.path(), {"--colour"}));
  ASSERT_TRUE(Shows(session, "logo.png"));
  session.Send(kKeyDown);
  session.Send(kKeyDown);
  session.Send(kKeyInsert);  // logo.jpg
  session.Send(kKeyInsert);  // logo.png
  ASSERT_TRUE(Shows(session, "Selected : 2"));
  session.Send(kKeyEnter);
  ASSERT_TRUE(Shows(session, "Press any key."));
  EXPECT_THAT(session.RowText(21), StartsWith("File : logo.png "));
  EXPECT_THAT(session.RowText(22),
              StartsWith("Refused: its screen file was already written from "
                         "logo.jpg. "));
  EXPECT_EQ(session.CellAt(1, 22).foreground, kRejectionColour);
  session.Send(" ");
  ASSERT_TRUE(Shows(session, "Selected : 0"));
  EXPECT_TRUE(ReadFile(dir_.Join("logo.scr")) == logo);
  QuitNormally(session);
}

}  // namespace
}  // namespace morvane::testing
