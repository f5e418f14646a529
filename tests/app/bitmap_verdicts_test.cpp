// One bitmap, one verdict: the default conversion and the picture modes
// accept and refuse the same 256x192 1-bit bitmaps, and make the same
// pixels of those they accept.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/in_process_run.hpp"
#include "spectrum/screen_picture.hpp"
#include "support/temp_dir.hpp"
#include "support/test_bitmaps.hpp"

namespace morvane::app {
namespace {

using testing::AsText;
using testing::MakeBitmap;
using testing::ReadFile;
using testing::RunInProcess;
using testing::TempDir;

TEST(BitmapVerdictsTest, EveryModeJudgesThePixelOffsetAlike) {
  struct Case {
    std::string name;
    std::int64_t pixel_offset;
    bool converted;
  };
  const Case kCases[] = {
      // Inside the file header: the pixels would be read from the headers.
      {"offset14.bmp", 14, false},
      // On top of the colour table: the table's bytes are pixels, and index
      // 0 is ink.
      {"offset54.bmp", 54, true},
  };
  TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(
        c.name, AsText(MakeBitmap(
                    testing::AsymmetricPicture(),
                    {.pixel_offset_field = c.pixel_offset, .length = 6206})));
    const std::string scr = path.substr(0, path.size() - 4) + ".scr";
    std::string plain_black;
    for (const std::string mode : {"", "--mono", "--colour"}) {
      SCOPED_TRACE(mode);
      std::vector<std::string> args;
      if (!mode.empty()) args.push_back(mode);
      args.push_back(path);
      const testing::Result run = RunInProcess(args);
      EXPECT_EQ(run.status, c.converted ? 0 : 1) << run.out << run.err;
      if (!c.converted) {
        if (!mode.empty()) {
          EXPECT_EQ(run.err, "morvane: " + path +
                                 ": damaged BMP: its pixels start at byte " +
                                 std::to_string(c.pixel_offset) +
                                 ", inside its headers\n");
        }
        continue;
      }
      // The same picture in every mode: black where the default conversion
      // puts ink (the colour screen may draw a black cell as paper).
      const std::string file = ReadFile(scr);
      const std::optional<spectrum::ScreenPicture> shown =
          spectrum::DecodeScreenFile(std::span(
              reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
      ASSERT_TRUE(shown.has_value());
      std::string black;
      for (const std::uint8_t colour : *shown) {
        black += colour == 0 || colour == 8 ? '1' : '0';
      }
      ASSERT_NE(black.find('1'), std::string::npos) << "no black at all";
      if (mode.empty()) {
        plain_black = black;
      } else {
        EXPECT_TRUE(black == plain_black);
      }
    }
  }
}

}  // namespace
}  // namespace morvane::app
