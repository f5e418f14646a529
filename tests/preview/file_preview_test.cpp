#include "preview/file_preview.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "convert/picture_conversion.hpp"
#include "preview/preview_pane.hpp"
#include "preview/screen_preview.hpp"
#include "preview/source_preview.hpp"
#include "selector/dir_list.hpp"
#include "support/known_list.hpp"
#include "support/picture_fixtures.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bitmaps.hpp"
#include "text/picture_colours.hpp"
#include "text/side_display.hpp"

namespace morvane::preview {
namespace {

using spectrum::ScreenImage;
using testing::AsText;
using testing::AsymmetricPicture;
using testing::BitmapOptions;
using testing::CurrentDirectory;
using testing::MakeBitmap;
using testing::ScreenOfPicture;
using testing::TempDir;
using text::PictureBackground;
using text::PictureForeground;

constexpr std::string_view kRejection =
    "The source file is not 256x192 monochrome.";

PreviewContent PreviewOf(const std::vector<std::uint8_t>& bytes) {
  return PreviewOfSource(bytes.size(), bytes);
}

std::string LinesOf(const PreviewContent& content) {
  std::string text;
  for (const PreviewLine& line : content.lines) text += line.text + "|";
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
  const auto bitmap = [](BitmapOptions options) {
    std::vector<std::uint8_t> bytes = MakeBitmap(AsymmetricPicture(), options);
    bytes.resize(6206, 0);
    return bytes;
  };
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
    const PreviewContent content = PreviewOfSource(length, c.bytes);
    EXPECT_FALSE(content.has_picture) << c.what;
    EXPECT_EQ(LinesOf(content), std::string(kRejection) + "|" + c.reason + "|")
        << c.what;
    for (const PreviewLine& line : content.lines) {
      EXPECT_EQ(line.attribute, kRejectionAttribute) << c.what;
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
    const PreviewContent content = PreviewOf(MakeBitmap(picture, c.options));
    ASSERT_TRUE(content.has_picture) << c.form;
    EXPECT_EQ(content.form, c.form);
    EXPECT_EQ(content.short_form, c.short_form);
    EXPECT_EQ(content.picture, PictureOfScreen(expected_screen)) << c.form;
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
  const PreviewContent content = PreviewOf(raw);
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
  platform::FilePeek denied;
  denied.error = EACCES;
  denied.form = platform::FileForm::kRegular;
  EXPECT_EQ(LinesOf(PreviewOfPeek(denied, "a.bmp")), "a.bmp|Access denied|");
}

// A 6912-byte screen of the asymmetric picture with `attributes`' bytes,
// behind a +3 disk header when asked.
std::vector<std::uint8_t> ScreenFile(
    const std::vector<std::uint8_t>& attributes, bool plus3 = false) {
  const ScreenImage display = ScreenOfPicture(AsymmetricPicture());
  std::vector<std::uint8_t> file;
  if (plus3) {
    const std::string signature = "PLUS3DOS\x1A";
    file.assign(signature.begin(), signature.end());
    file.resize(128, 0);
  }
  file.insert(file.end(), display.begin(), display.end());
  file.insert(file.end(), attributes.begin(), attributes.end());
  return file;
}

// Each form of screen file shows its display file, in its attributes'
// colours unless they are all the plain black on white, with its form and
// the key to its colours.
TEST(FilePreviewTextTest, AScreenFileShowsItsPictureInItsColours) {
  std::vector<std::uint8_t> varied(768, 0x38);
  for (std::size_t i = 0; i < 768; i += 5) {
    varied[i] = static_cast<std::uint8_t>(i);
  }
  std::vector<std::uint8_t> two(768, 0x4A);
  two[0] = 0x8A;
  const struct {
    std::string what;
    std::vector<std::uint8_t> file;
    std::string form;
    std::string short_form;
    bool coloured;
    std::string key;
  } kCases[] = {
      {"6144", ScreenFile({}), "6144 bytes, no attributes", "6144 bytes", false,
       ""},
      {"plain", ScreenFile(std::vector<std::uint8_t>(768, 0x38)), "6912 bytes",
       "6912 bytes", false, "INK 0 PAPER 7 BRIGHT 0"},
      {"two", ScreenFile(two), "6912 bytes, 1 cell flashes", "6912 bytes", true,
       "INK 2 PAPER 1 BRIGHT 1, INK 2 PAPER 1 BRIGHT 0 FLASH 1"},
      {"varied", ScreenFile(varied, true),
       "7040 bytes, +3 disk header, 78 cells flash", "7040 bytes", true,
       "155 attributes"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const PreviewContent content = PreviewOfScreenFile(c.file.size(), c.file);
    ASSERT_TRUE(content.has_picture);
    EXPECT_EQ(content.picture,
              PictureOfScreen(ScreenOfPicture(AsymmetricPicture())));
    EXPECT_EQ(content.form, c.form);
    EXPECT_EQ(content.short_form, c.short_form);
    EXPECT_EQ(content.key, c.key);
    if (c.coloured) {
      EXPECT_EQ(content.colours,
                std::vector<std::uint8_t>(c.file.end() - 768, c.file.end()));
    } else {
      EXPECT_TRUE(content.colours.empty());
    }
  }
}

// A screen file that is no regular file is rejected unread in the words
// the conversion rejects it in.
TEST(FilePreviewTextTest, AScreenFileThatIsNoRegularFileIsNotRead) {
  platform::FilePeek fifo;
  fifo.form = platform::FileForm::kFifo;
  EXPECT_EQ(LinesOf(PreviewOfPeek(fifo, "x.scr", {}, true)),
            "Not a screen file (6144, 6912 or 7040 bytes).|It is a named pipe "
            "(FIFO), not a regular file, and is not read.|");
  platform::FilePeek device;
  device.form = platform::FileForm::kDevice;
  EXPECT_EQ(
      LinesOf(PreviewOfPeek(device, "z.SCR", {}, true)),
      "Not a screen file (6144, 6912 or 7040 bytes).|It is a device, not a "
      "regular file, and is not read.|");
}

TEST(FilePreviewTextTest, AScreenFileOfAnotherFormSaysWhy) {
  const struct {
    std::vector<std::uint8_t> bytes;
    std::uint64_t length;
    std::string lines;
  } kCases[] = {
      {std::vector<std::uint8_t>(100, 0), 100,
       "Not a screen file (6144, 6912 or 7040 bytes).|It has 100 bytes.|"},
      // The +3 size without its header.
      {std::vector<std::uint8_t>(7040, 0), 7040,
       "Not a screen file (6144, 6912 or 7040 bytes).|It has 7040 bytes.|"},
      // Too long to be read at all.
      {{},
       10737418240ULL,
       "Not a screen file (6144, 6912 or 7040 bytes).|It has 10737418240 "
       "bytes.|"},
  };
  for (const auto& c : kCases) {
    const PreviewContent content = PreviewOfScreenFile(c.length, c.bytes);
    EXPECT_FALSE(content.has_picture);
    EXPECT_EQ(LinesOf(content), c.lines);
    EXPECT_EQ(content.lines.at(0).attribute, kRejectionAttribute);
  }
}

// --attributes with a colour shows the bitmap in it, with its key; the
// plain attributes, asked for or not, keep the preview as it was.
TEST(FilePreviewTextTest, ABitmapWithAttributesShowsTheirColours) {
  const std::vector<std::uint8_t> bitmap = MakeBitmap(AsymmetricPicture());
  convert::ConversionOptions options;
  const PreviewContent plain = PreviewOfSource(bitmap.size(), bitmap, options);
  options.attributes = 0x38;
  EXPECT_EQ(PreviewOfSource(bitmap.size(), bitmap, options), plain);
  EXPECT_TRUE(plain.colours.empty());
  EXPECT_TRUE(plain.key.empty());
  options.attributes = 0xCA;
  const PreviewContent coloured =
      PreviewOfSource(bitmap.size(), bitmap, options);
  EXPECT_EQ(coloured.colours, std::vector<std::uint8_t>(768, 0xCA));
  EXPECT_EQ(coloured.key, "INK 2 PAPER 1 BRIGHT 1 FLASH 1");
  EXPECT_EQ(coloured.picture, plain.picture);
  EXPECT_EQ(coloured.form, plain.form);
}

// A picture made a colour screen is previewed in the screen's colours with
// their key; a monochrome one written without attributes has neither.
TEST(FilePreviewTextTest, APictureScreenShowsItsColours) {
  if (!testing::HaveImageMagick()) GTEST_SKIP() << testing::kNoImageMagick;
  TempDir dir;
  const std::string path = testing::PictureFile(
      dir, 256, 192, testing::RawRgb(256, 192, testing::AllCombinationsPixel),
      "all.png");
  ASSERT_FALSE(path.empty());
  const std::string text = testing::ReadFile(path);
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  convert::ConversionOptions options;
  options.mode = convert::PictureMode::kExactColour;
  const PreviewContent colour = PreviewOfPicture(bytes.size(), bytes, options);
  ASSERT_TRUE(colour.has_picture) << LinesOf(colour);
  const convert::PictureScreen made =
      convert::MakePictureScreen(bytes.size(), bytes, options);
  ASSERT_TRUE(made.screen);
  EXPECT_EQ(colour.colours,
            std::vector<std::uint8_t>(made.screen->attributes.begin(),
                                      made.screen->attributes.end()));
  const std::set<std::uint8_t> distinct(made.screen->attributes.begin(),
                                        made.screen->attributes.end());
  EXPECT_EQ(colour.key, std::to_string(distinct.size()) + " attributes");

  options.mode = convert::PictureMode::kMono;
  const PreviewContent mono = PreviewOfPicture(bytes.size(), bytes, options);
  ASSERT_TRUE(mono.has_picture);
  EXPECT_TRUE(mono.colours.empty());
  EXPECT_EQ(mono.key, "");
}

// A side area of a given size that keeps what it was shown.
class FakeSide : public text::SideDisplay {
 public:
  int columns = 64;
  int rows = 25;
  text::PreviewGlyphs glyphs = text::PreviewGlyphs::kBraille;
  bool colours = false;
  int presents = 0;
  std::vector<std::string> rows_shown;
  std::optional<text::TextScreen> last;

  int SideColumns() override { return columns; }
  int SideRows() override { return rows; }
  text::PreviewGlyphs SideGlyphs() override { return glyphs; }
  bool SideColours() override { return colours; }
  void PresentSide(const text::TextScreen& side) override {
    ++presents;
    last.emplace(side);
    rows_shown.clear();
    for (int row = 1; row <= side.Rows(); ++row) {
      rows_shown.push_back(side.RowText(row));
    }
  }
  std::string Row(int row) const { return rows_shown.at(row - 1); }
};

selector::KnownEntry File(std::string name) {
  return {std::move(name), false, platform::EntryFacts{6206, 0}};
}

selector::KnownEntry Directory(std::string name) {
  return {std::move(name), true, platform::EntryFacts{}};
}

// The entries of the test's directory, as its list shows them.
std::vector<selector::KnownEntry> ListedHere() {
  return {Directory(".."), Directory("sub"), File("a.bmp"), File("short.bmp")};
}

class FilePreviewTest : public ::testing::Test {
 protected:
  FilePreviewTest()
      : here_(dir_.path()),
        // The list's mask by default, .bmp files.
        entries_({}, "*.bmp"),
        preview_(side_, entries_) {
    dir_.Write("a.bmp", AsText(MakeBitmap(AsymmetricPicture())));
    dir_.Write("short.bmp", std::string(100, 'x'));
    dir_.MakeDir("sub");
    dir_.Write("sub/one.bmp", "");
    dir_.Write("sub/two.BMP", "");
    state_.list = selector::KnownList(ListedHere());
  }

  TempDir dir_;
  CurrentDirectory here_;
  FakeSide side_;
  ConversionPreviews entries_;
  FilePreview preview_;
  selector::SelectorState state_;
};

// With --screens: the list's screen files, a fake clock for their FLASH,
// and a side area that shows colours.
class ScreensPreviewTest : public ::testing::Test {
 protected:
  ScreensPreviewTest()
      : here_(dir_.path()),
        // The list's mask with --screens.
        entries_(Screens(), "*.bmp;*.scr"),
        preview_(side_, entries_, [this] { return now_; }) {
    std::vector<std::uint8_t> flashing(768, 0x0A);
    flashing[100] = 0x8A;
    dir_.Write("flash.SCR", AsText(ScreenFile(flashing)));
    dir_.Write("still.scr",
               AsText(ScreenFile(std::vector<std::uint8_t>(768, 0x0A))));
    dir_.Write("odd.scr", std::string(7000, 'x'));
    dir_.Write("a.bmp", AsText(MakeBitmap(AsymmetricPicture())));
    dir_.MakeDir("sub");
    dir_.Write("sub/one.bmp", "");
    dir_.Write("sub/two.Scr", "");
    dir_.Write("sub/three.txt", "");
    state_.list = selector::KnownList({Directory(".."), Directory("sub"),
                                       File("a.bmp"), File("flash.SCR"),
                                       File("odd.scr"), File("still.scr")});
    side_.colours = true;
    preview_.ListShown(state_);
  }
  static convert::ConversionOptions Screens() {
    convert::ConversionOptions options;
    options.screens = true;
    return options;
  }
  // The colours of a braille cell of the flashing attribute cell: cell 100
  // is column 4, row 3 of attribute cells, the braille cells 9-10 of row 4
  // at 1:2 (64 x 25).
  text::PictureColours FlashingCellColours() const {
    return side_.last->At(9, 4).picture;
  }

  TempDir dir_;
  CurrentDirectory here_;
  FakeSide side_;
  ConversionPreviews entries_;
  FilePreview::TimePoint now_ =
      FilePreview::TimePoint{} + std::chrono::hours(1);
  FilePreview preview_;
  selector::SelectorState state_;
};

TEST_F(ScreensPreviewTest, ScreenFilesOfAnyCaseAreListedCountedAndShown) {
  state_.cursor_index = 2;
  EXPECT_EQ(preview_.Refresh(), -1);
  EXPECT_EQ(side_.Row(1).substr(0, 19), "2 .bmp and .scr fil");
  state_.cursor_index = 6;
  EXPECT_EQ(preview_.Refresh(), -1);
  EXPECT_EQ(side_.Row(25).substr(0, 39),
            "1:2  6912 bytes  INK 2 PAPER 1 BRIGHT 0");
  // A cell of ink and paper dots (the top left cell is all ink, a blank in
  // the ink alone).
  EXPECT_EQ(PictureForeground(side_.last->At(9, 4).picture), 2);
  EXPECT_EQ(PictureBackground(side_.last->At(9, 4).picture), 1);
  EXPECT_EQ(PictureForeground(side_.last->At(1, 1).picture), 2);
  EXPECT_EQ(PictureBackground(side_.last->At(1, 1).picture), 2);
  state_.cursor_index = 5;
  preview_.Refresh();
  EXPECT_EQ(side_.Row(1).substr(0, 45),
            "Not a screen file (6144, 6912 or 7040 bytes).");
  EXPECT_EQ(side_.Row(2).substr(0, 18), "It has 7000 bytes.");
  // A bitmap is still a bitmap.
  state_.cursor_index = 3;
  preview_.Refresh();
  EXPECT_EQ(side_.Row(25).substr(0, 18), "1:2  Windows bitma");
}

// A flashing cell shown swaps its ink and paper every 320 ms, drawn again
// once for each swap and not in between; the waits asked for end at the
// swaps. Nothing flashing, or no colours shown, asks for no time at all.
TEST_F(ScreensPreviewTest,
       AFlashingScreenSwapsEvery320MillisecondsAndOnlyThen) {
  using std::chrono::milliseconds;
  state_.cursor_index = 4;
  EXPECT_EQ(preview_.Refresh(), 320);
  ASSERT_EQ(side_.presents, 1);
  const text::PictureColours first = FlashingCellColours();
  const text::PictureColours still = side_.last->At(1, 1).picture;
  EXPECT_EQ(PictureForeground(first), 2);
  EXPECT_EQ(PictureBackground(first), 1);
  EXPECT_EQ(side_.Row(25).substr(0, 31), "1:2  6912 bytes, 1 cell flashes");

  now_ += milliseconds(100);
  EXPECT_EQ(preview_.Refresh(), 220);
  EXPECT_EQ(side_.presents, 1);
  now_ += milliseconds(220);
  EXPECT_EQ(preview_.Refresh(), 320);
  ASSERT_EQ(side_.presents, 2);
  EXPECT_EQ(PictureForeground(FlashingCellColours()), 1);
  EXPECT_EQ(PictureBackground(FlashingCellColours()), 2);
  // The cells that do not flash keep their colours.
  EXPECT_EQ(side_.last->At(1, 1).picture, still);
  now_ += milliseconds(330);
  EXPECT_EQ(preview_.Refresh(), 310);
  EXPECT_EQ(side_.presents, 3);
  EXPECT_EQ(FlashingCellColours(), first);

  // Another picture that does not flash: drawn once, no time asked for.
  state_.cursor_index = 6;
  EXPECT_EQ(preview_.Refresh(), -1);
  now_ += milliseconds(1000);
  EXPECT_EQ(preview_.Refresh(), -1);
  EXPECT_EQ(side_.presents, 4);

  // Back to the flashing one: its first half first.
  state_.cursor_index = 4;
  EXPECT_EQ(preview_.Refresh(), 320);
  EXPECT_EQ(FlashingCellColours(), first);
  // While the list is not shown nothing flashes.
  preview_.ListLeft();
  now_ += milliseconds(400);
  EXPECT_EQ(preview_.Refresh(), -1);
  EXPECT_EQ(side_.presents, 5);

  // A terminal that shows no colours shows no flashing either.
  side_.colours = false;
  preview_.ListShown(state_);
  EXPECT_EQ(preview_.Refresh(), -1);
  EXPECT_EQ(FlashingCellColours(), text::kNoPictureColours);
}

// A batch of files shows its progress instead of the preview, at most every
// 100 ms, and what was held back when the program next waits; the list's
// preview comes back with the list.
TEST_F(ScreensPreviewTest, ABatchShowsItsProgressAtMostEvery100Milliseconds) {
  using std::chrono::milliseconds;
  state_.cursor_index = 3;
  preview_.Refresh();
  ASSERT_EQ(side_.presents, 1);
  preview_.ListLeft();
  const auto trimmed = [&](int row) {
    std::string text = side_.Row(row);
    return text.erase(text.find_last_not_of(' ') + 1);
  };
  preview_.BatchFile(0, 4, "a.bmp");
  ASSERT_EQ(side_.presents, 2);
  EXPECT_EQ(trimmed(1), "0 of 4 files done");
  EXPECT_EQ(trimmed(3), "File : a.bmp");
  now_ += milliseconds(30);
  preview_.BatchFile(1, 4, "flash.SCR");
  EXPECT_EQ(side_.presents, 2);
  // Waiting for a key (a rejection's): the rest of the 100 ms, then shown.
  EXPECT_EQ(preview_.Refresh(), 70);
  EXPECT_EQ(side_.presents, 2);
  now_ += milliseconds(70);
  EXPECT_EQ(preview_.Refresh(), -1);
  ASSERT_EQ(side_.presents, 3);
  EXPECT_EQ(trimmed(1), "1 of 4 files done");
  EXPECT_EQ(trimmed(3), "File : flash.SCR");
  EXPECT_EQ(trimmed(4), "Time so far 0:00, about 0:00 left");
  EXPECT_EQ(preview_.Refresh(), -1);
  EXPECT_EQ(side_.presents, 3);
  now_ += milliseconds(2900);
  preview_.BatchFile(2, 4, "odd.scr");
  ASSERT_EQ(side_.presents, 4);
  EXPECT_EQ(trimmed(4), "Time so far 0:03, about 0:03 left");

  // The list again: its preview.
  preview_.ListShown(state_);
  preview_.Refresh();
  ASSERT_EQ(side_.presents, 5);
  EXPECT_EQ(side_.Row(25).substr(0, 18), "1:2  Windows bitma");

  // Where the area is too small for the preview, the window alone tells.
  preview_.ListLeft();
  side_.columns = 31;
  preview_.BatchFile(0, 2, "a.bmp");
  now_ += milliseconds(500);
  preview_.BatchFile(1, 2, "b.bmp");
  EXPECT_EQ(preview_.Refresh(), -1);
  EXPECT_EQ(side_.presents, 5);
}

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
  state_.cursor_index = 4;
  preview_.Refresh();
  state_.cursor_index = 3;
  preview_.Refresh();
  EXPECT_EQ(side_.Row(1).substr(0, 5), "a.bmp");
  EXPECT_EQ(side_.Row(2).substr(0, 14), "File not found");
}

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
}  // namespace morvane::preview
