/*
 * Checks the preview drawn beside the file list, first as words and picture and then on the side
 * area. The early tests hand bytes, or the facts of a peek, to the functions that build a
 * PreviewContent and compare its lines, form and pixels. The fixture tests put real files in a
 * temporary directory, list them in state_ and drive FilePreview through ListShown, Refresh and
 * ListLeft. FakeSide takes the place of the area and counts and keeps what is presented, so a test
 * sees both whether something was drawn and what it was.
 */
#include "app/file_preview.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "selector/dir_list.hpp"
#include "support/known_list.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bitmaps.hpp"
#include "text/preview_pane.hpp"
#include "text/side_display.hpp"

namespace morvane::app {
namespace {

using spectrum::ScreenImage;
using testing::AsText;
using testing::AsymmetricPicture;
using testing::BitmapOptions;
using testing::CurrentDirectory;
using testing::MakeBitmap;
using testing::ScreenOfPicture;
using testing::TempDir;

constexpr std::string_view kRejection =
    "The source file is not 256x192 monochrome.";

text::PreviewContent PreviewOf(const std::vector<std::uint8_t>& bytes) {
  return PreviewOfSource(bytes.size(), bytes);
}

// Ends each line with a bar, so that one comparison settles both the texts and the number of
// lines: two lines a and b give a|b|, and an extra empty line would add a bar.
std::string LinesOf(const text::PreviewContent& content) {
  std::string text;
  for (const text::PreviewLine& line : content.lines) text += line.text + "|";
  return text;
}

// Each cause of a rejection, told in the rejection's words and then in
// plain words, both in the rejection's colour.
TEST(FilePreviewTextTest, ARejectedSourceSaysWhy) {
  struct Case {
    std::string what;
    std::vector<std::uint8_t> bytes;
    std::uint64_t length;  // 0: the bytes' own
    std::string reason;
  };
  // Cut or filled to 6206 bytes whatever the options make of the header, so that the length is
  // accepted and the reason told is the one about the header.
  const auto bitmap = [](BitmapOptions options) {
    std::vector<std::uint8_t> bytes = MakeBitmap(AsymmetricPicture(), options);
    bytes.resize(6206, 0);
    return bytes;
  };
  // The lengths stand at the edges: 12412 is 2 x 6206, one byte past the longest accepted, and
  // 10737418240 needs more than 32 bits and comes with no bytes at all. The shrunk source claims
  // 6206 bytes but delivers 1. Pixels from byte 100 would end at 100 + 6144 = 6244, past 6206.
  const std::vector<Case> kCases = {
      {"short", std::vector<std::uint8_t>(100, 0), 0,
       "It is 100 bytes long (0 whole 6206-byte records); a picture is 6206 "
       "to 12411 bytes."},
      {"two records", std::vector<std::uint8_t>(12412, 0), 0,
       "It is 12412 bytes long (2 whole 6206-byte records); a picture is "
       "6206 to 12411 bytes."},
      {"10 GB",
       {},
       10737418240ULL,
       "It is 10737418240 bytes long (1730167 whole 6206-byte records); a "
       "picture is 6206 to 12411 bytes."},
      {"shrank while read", std::vector<std::uint8_t>(1, 0), 6206,
       "It shrank to 1 byte while it was read."},
      {"core header", bitmap({.info_size = 12, .length = 6206}), 0,
       "Its information header is 12 bytes long; only 40, 52, 56, 108 and "
       "124 are read."},
      {"320 wide", bitmap({.width = 320}), 0,
       "It is 320 pixels wide, not 256."},
      {"200 high", bitmap({.height = 200}), 0,
       "Its height is 200, not 192 (bottom-up) or -192 (top-down)."},
      {"4 bits", bitmap({.bits_per_pixel = 4}), 0,
       "It has 4 bits per pixel, not 1."},
      {"compressed", bitmap({.compression = 1}), 0,
       "It is compressed (method 1); only uncompressed bitmaps are read."},
      {"pixels past the end", bitmap({.pixel_offset_field = 100}), 0,
       "Its pixel data (from byte 100) overlaps the headers or runs past the "
       "end of the file."},
      {"pixels in the headers", bitmap({.pixel_offset_field = 0}), 0,
       "Its pixel data (from byte 0) overlaps the headers or runs past the "
       "end of the file."},
  };
  for (const Case& c : kCases) {
    const std::uint64_t length = c.length != 0 ? c.length : c.bytes.size();
    const text::PreviewContent content = PreviewOfSource(length, c.bytes);
    EXPECT_FALSE(content.has_picture) << c.what;
    EXPECT_EQ(LinesOf(content), std::string(kRejection) + "|" + c.reason + "|")
        << c.what;
    for (const text::PreviewLine& line : content.lines) {
      EXPECT_EQ(line.attribute, text::kRejectionAttribute) << c.what;
    }
  }
}

// The preview is the screen the conversion writes, from each form of
// source, with the form in words.
TEST(FilePreviewTextTest, AnAcceptedSourceShowsItsConvertedScreen) {
  struct Case {
    BitmapOptions options;
    std::string form;
    std::string short_form;
  };
  const Case kCases[] = {
      {{}, "Windows bitmap, 40-byte header, bottom-up", "BMP, bottom-up"},
      {{.info_size = 108, .height = -192},
       "Windows bitmap, 108-byte header, top-down",
       "BMP, top-down"},
      {{.info_size = 124, .white_first = true},
       "Windows bitmap, 124-byte header, bottom-up, index 1 is ink",
       "BMP, bottom-up, 1 is ink"},
      {{.info_size = 56, .height = -192, .white_first = true},
       "Windows bitmap, 56-byte header, top-down, index 1 is ink",
       "BMP, top-down, 1 is ink"},
  };
  const testing::Picture picture = AsymmetricPicture();
  const ScreenImage expected_screen = ScreenOfPicture(picture);
  for (const Case& c : kCases) {
    const text::PreviewContent content =
        PreviewOf(MakeBitmap(picture, c.options));
    ASSERT_TRUE(content.has_picture) << c.form;
    EXPECT_EQ(content.form, c.form);
    EXPECT_EQ(content.short_form, c.short_form);
    EXPECT_EQ(content.picture, PictureOfScreen(expected_screen)) << c.form;
    // Compared with the source picture itself as well, without the detour through a screen. Steps
    // of 3 and 7 have no factor in common with 8, so the samples fall on every bit of a byte and
    // every pixel line of a cell.
    for (int y = 0; y < 192; y += 7) {
      for (int x = 0; x < 256; x += 3) {
        ASSERT_EQ(content.picture.At(x, y), picture.At(x, y))
            << c.form << " at " << x << "," << y;
      }
    }
  }
  // A source without "BM" is taken as stored, as the conversion takes it.
  std::vector<std::uint8_t> raw(6206, 0);
  raw[62] = 0x7F;  // the bottom line's first byte: pixel 0 stays ink
  const text::PreviewContent content = PreviewOf(raw);
  ASSERT_TRUE(content.has_picture);
  EXPECT_EQ(content.form, "Raw pixel rows from byte 62, bottom-up");
  EXPECT_EQ(content.short_form, "Raw rows, bottom-up");
  EXPECT_TRUE(content.picture.At(0, 191));
  EXPECT_FALSE(content.picture.At(1, 191));
  EXPECT_TRUE(content.picture.At(0, 0));
}

// What has no length is rejected as the conversion rejects it, without
// being read; what cannot be looked at is named with its error.
TEST(FilePreviewTextTest, WhatIsNoReadableFileIsNotRead) {
  platform::FilePeek fifo;
  fifo.form = platform::FileForm::kFifo;
  EXPECT_EQ(LinesOf(PreviewOfPeek(fifo, "x.bmp")),
            std::string(kRejection) +
                "|It is a named pipe (FIFO), not a regular file, and is not "
                "read.|");
  platform::FilePeek device;
  device.form = platform::FileForm::kDevice;
  EXPECT_EQ(LinesOf(PreviewOfPeek(device, "z.bmp")),
            std::string(kRejection) +
                "|It is a device, not a regular file, and is not read.|");
  platform::FilePeek gone;
  gone.error = ENOENT;
  EXPECT_EQ(LinesOf(PreviewOfPeek(gone, "gone.bmp")),
            "gone.bmp|File not found|");
  // An error outweighs the form: though the file is known to be regular, the name and the error
  // are shown.
  platform::FilePeek denied;
  denied.error = EACCES;
  denied.form = platform::FileForm::kRegular;
  EXPECT_EQ(LinesOf(PreviewOfPeek(denied, "a.bmp")), "a.bmp|Access denied|");
}

// A side area of a given size that keeps what it was shown.
class FakeSide : public text::SideDisplay {
 public:
  // 64 x 25 holds the picture at half size: a Braille cell has 2 x 4 dots, so 256 / 2 / 2 = 64
  // columns and 192 / 2 / 4 = 24 rows, with the last row left for the caption.
  int columns = 64;
  int rows = 25;
  text::PreviewGlyphs glyphs = text::PreviewGlyphs::kBraille;
  int presents = 0;
  std::vector<std::string> rows_shown;

  int SideColumns() override { return columns; }
  int SideRows() override { return rows; }
  text::PreviewGlyphs SideGlyphs() override { return glyphs; }
  void PresentSide(const text::TextScreen& side) override {
    ++presents;
    rows_shown.clear();
    for (int row = 1; row <= side.Rows(); ++row) {
      rows_shown.push_back(side.RowText(row));
    }
  }
  // Rows count from 1, as on the screen. With nothing presented yet, at() throws instead of
  // reading past the end.
  std::string Row(int row) const { return rows_shown.at(row - 1); }
};

// Every file is listed with 6206 bytes, whatever is on disk: short.bmp has 100, so its rejection
// can only come from looking at the file.
selector::KnownEntry File(std::string name) {
  return {std::move(name), false, platform::EntryFacts{6206, 0}};
}

selector::KnownEntry Directory(std::string name) {
  return {std::move(name), true, platform::EntryFacts{}};
}

// The entries of the test's directory, as its list shows them.
std::vector<selector::KnownEntry> ListedHere() {
  // cursor_index counts from 1 in this order: 2 is sub, 3 a.bmp and 4 short.bmp.
  return {Directory(".."), Directory("sub"), File("a.bmp"), File("short.bmp")};
}

class FilePreviewTest : public ::testing::Test {
 protected:
  FilePreviewTest() : here_(dir_.path()), preview_(side_) {
    dir_.Write("a.bmp", AsText(MakeBitmap(AsymmetricPicture())));
    dir_.Write("short.bmp", std::string(100, 'x'));
    dir_.MakeDir("sub");
    // Empty files will do, as a directory's .bmp files are counted by name; the second has its
    // extension in capitals and counts too.
    dir_.Write("sub/one.bmp", "");
    dir_.Write("sub/two.BMP", "");
    state_.list = selector::KnownList(ListedHere());
  }

  // Members are built in the order declared, and the order matters: here_ takes the path of dir_,
  // and preview_ takes side_.
  TempDir dir_;
  CurrentDirectory here_;
  FakeSide side_;
  FilePreview preview_;
  selector::SelectorState state_;
};

// Only ListShown is given state_; the later moves of cursor_index reach the preview because it
// looks at that same object at each Refresh.
TEST_F(FilePreviewTest, FollowsTheBarAndDrawsEachEntryOnce) {
  preview_.ListShown(state_);
  state_.cursor_index = 3;
  preview_.Refresh();
  ASSERT_EQ(side_.presents, 1);
  EXPECT_EQ(side_.Row(25).substr(0, 46),
            "1:2  Windows bitmap, 40-byte header, bottom-up");
  // The same entry again (a key that changed nothing): nothing drawn.
  preview_.Refresh();
  EXPECT_EQ(side_.presents, 1);

  state_.cursor_index = 4;
  preview_.Refresh();
  ASSERT_EQ(side_.presents, 2);
  EXPECT_EQ(side_.Row(1).substr(0, 42), kRejection);

  state_.cursor_index = 2;
  preview_.Refresh();
  EXPECT_EQ(side_.Row(1).substr(0, 12), "2 .bmp files");
}

// The smallest size is the quarter: 256 / 4 / 2 = 32 columns and 192 / 4 / 4 = 12 rows, plus the
// caption's row, 13. So 31 columns or 12 rows are each one short. Full size needs 128 columns and
// 48 + 1 = 49 rows. The entry stays the same between the two drawings; the new size alone brings
// the second.
TEST_F(FilePreviewTest, NothingWhileTheListIsNotShownOrTheAreaTooSmall) {
  state_.cursor_index = 3;
  preview_.Refresh();
  EXPECT_EQ(side_.presents, 0);

  preview_.ListShown(state_);
  side_.columns = 31;
  preview_.Refresh();
  EXPECT_EQ(side_.presents, 0);
  side_.columns = 32;
  side_.rows = 12;
  preview_.Refresh();
  EXPECT_EQ(side_.presents, 0);

  // Grown to the quarter's size: drawn at that size, and again at the
  // full size when it grows again.
  side_.rows = 13;
  preview_.Refresh();
  ASSERT_EQ(side_.presents, 1);
  EXPECT_EQ(side_.rows_shown.size(), 13u);
  EXPECT_EQ(side_.Row(13).substr(0, 3), "1:4");
  side_.columns = 128;
  side_.rows = 49;
  preview_.Refresh();
  ASSERT_EQ(side_.presents, 2);
  EXPECT_EQ(side_.Row(49).substr(0, 3), "1:1");

  preview_.ListLeft();
  state_.cursor_index = 4;
  preview_.Refresh();
  EXPECT_EQ(side_.presents, 2);
}

TEST_F(FilePreviewTest, AFileChangedSinceItsLastVisitIsReadAgain) {
  preview_.ListShown(state_);
  state_.cursor_index = 3;
  preview_.Refresh();
  ASSERT_EQ(side_.Row(25).substr(0, 3), "1:2");
  state_.cursor_index = 4;
  preview_.Refresh();
  // Replaced while the bar was elsewhere by a file that is rejected.
  dir_.Write("a.bmp.new", std::string(50, 'x'));
  ASSERT_EQ(rename(dir_.Join("a.bmp.new").c_str(), dir_.Join("a.bmp").c_str()),
            0);
  state_.cursor_index = 3;
  preview_.Refresh();
  EXPECT_EQ(side_.Row(1).substr(0, 42), kRejection);
  // And one that vanished is said to be gone.
  ASSERT_EQ(unlink(dir_.Join("a.bmp").c_str()), 0);
  // Away and back again, so that this counts as a new visit to the entry.
  state_.cursor_index = 4;
  preview_.Refresh();
  state_.cursor_index = 3;
  preview_.Refresh();
  EXPECT_EQ(side_.Row(1).substr(0, 5), "a.bmp");
  EXPECT_EQ(side_.Row(2).substr(0, 14), "File not found");
}

// The link exists under this name but leads nowhere, so following it fails with ENOENT. ESC and
// the line feed are shown as the PC's glyphs for codes 27 and 10. substr counts bytes: 1 + 3 + 3 +
// 3 + 5 = 15, each glyph taking three in UTF-8.
TEST_F(FilePreviewTest, AHostileNameIsShownAsTheListShowsIt) {
  const std::string name = "a\x1B[2J\nb.bmp";
  ASSERT_EQ(symlink("nowhere", dir_.Join(name).c_str()), 0);
  std::vector<selector::KnownEntry> entries = ListedHere();
  entries.push_back(File(name));
  state_.list = selector::KnownList(entries);
  preview_.ListShown(state_);
  state_.cursor_index = 5;
  preview_.Refresh();
  ASSERT_EQ(side_.presents, 1);
  EXPECT_EQ(side_.Row(1).substr(0, 15), "a\u2190[2J\u25D9b.bmp");
  EXPECT_EQ(side_.Row(2).substr(0, 14), "File not found");
}

}  // namespace
}  // namespace morvane::app
